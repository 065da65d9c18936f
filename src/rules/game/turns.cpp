// Turn passing: a finished turn leaves one side's game state as a stream of
// its commands, through the shared turn buffer (against the computer and in
// hot seat) or the local store of online games.
#include "platform/base/logging.h"
#include "rules/data/hooks.h"
#include "rules/data/packet.h"
#include "rules/game/gamedata.h"
#include "rules/game/history.h"

namespace Windows {

int XGameData::SendTurn() {
  if (IsOnlineGame(game_type)) return SendOnlineTurn();
  pBuffer->Clear();
  pBuffer->Seek(0, XSEEK_BEGIN);

  if (game_type & GT_HOTSEAT) {
    // RED's first turn is held back and handed on with its second.
    const int redTurns = GetTurnNumber(RED);
    if (player->race == ALIENS && redTurns <= 1) {
      turn_history->Store(&first_turns_stream);
      if (redTurns == 1) first_turns_stream.CopyTo(pBuffer);
    } else {
      turn_history->Store(pBuffer);
    }
    history->TakeAll(*turn_history);
    return 1;
  }

  turn_history->Store(pBuffer);
  history->TakeAll(*turn_history);
  if (player->player_type == PT_AI) {
    bTurnMade = 1;
    return 1;
  }
  bTurnMade = 0;
  if (XAITemplate* computer = GetComputerPlayer())
    computer->MakeMove();
  else
    XSmartLog::WriteError("No computer player to make the next turn");
  return 1;
}

int XGameData::SendOnlineTurn() {
  XClientStorage* store = GetClientStorage();
  if (!store) {
    XSmartLog::WriteError("Online game %d: no local store", game_id);
    return 0;
  }
  // The received turn joins the stored history first; its packet goes only
  // once it is safely there.
  if (turn_received) {
    XPacket packet;
    XMemoryStream received;
    if (store->GetInPack(game_id, &packet) && packet.Pop(&received)) {
      received.Seek(0, XSEEK_BEGIN);
      if (!store->StoreTurn(game_id, &received)) {
        XSmartLog::WriteError("Online game %d: the received turn cannot be stored", game_id);
        return 0;
      }
      turn_received = 0;
      mReceivedTurnStored = true;
    }
  }
  if (mReceivedTurnStored && store->DelInPack(game_id)) mReceivedTurnStored = false;

  if (store->GetOutPack(game_id, nullptr)) return 0;

  XMemoryStream turn;
  turn_history->Store(&turn);
  turn.Seek(0, XSEEK_BEGIN);
  if (!mOwnTurnStored) {
    if (!store->StoreTurn(game_id, &turn)) {
      XSmartLog::WriteError("Online game %d: the turn cannot be stored", game_id);
      return 0;
    }
    mOwnTurnStored = true;
  }
  turn.Seek(0, XSEEK_BEGIN);
  if (!store->PutOutPack(game_id, &turn)) {
    XSmartLog::WriteError("Online game %d: the outgoing turn cannot be written", game_id);
    return 0;
  }
  mOwnTurnStored = false;
  return 1;
}

int XGameData::TakeTurnFromBuffer() {
  pBuffer->Seek(0, XSEEK_BEGIN);
  const bool restored = turn_history->Restore(pBuffer);
  turn_history->SetNextToBegin();
  if (!restored) XSmartLog::WriteError("The other side's turn cannot be read");
  return restored ? 1 : 0;
}

int XGameData::ReciveTurn() {
  if (IsOnlineGame(game_type)) return 0;
  const bool computerGame = !(game_type & GT_HOTSEAT);
  if (computerGame && player->player_type != PT_AI) {
    if (!bTurnMade) return 0;
    bTurnMade = 0;
  }
  return TakeTurnFromBuffer();
}

}  // namespace Windows
