// Sysop chat. The sysop's F10 opens it; while it runs, F10 does nothing.
#pragma once

namespace door {

struct ChatState {
  bool InChat = false;
  int ChatsHeld = 0;  // chats opened during this run
};

extern ChatState Chat;

void ResetChat();
void SysopChat();

}  // namespace door
