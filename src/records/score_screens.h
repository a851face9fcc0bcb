// The three screens that show the records: the top ten, the monthly
// champions and the caller's own record.
#pragma once

namespace records {

void ShowHighScores();
void ShowMonthlyChamps();
void ShowYourInfo();
void DrawHighScoresFrame();
void DrawChampsFrame();
void DrawYourInfoFrame();

}  // namespace records
