#include "door/chat.h"

namespace door {

ChatState Chat;

void ResetChat() { Chat = ChatState{}; }

// The chat screens arrive with the remote line; until then F10 opens and
// closes an empty chat.
void SysopChat() {
  Chat.InChat = true;
  ++Chat.ChatsHeld;
  Chat.InChat = false;
}

}  // namespace door
