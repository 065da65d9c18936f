// The readers of lobby replies on arbitrary packets: the first byte picks
// the reader, the rest is the packet's stream form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "online/net/protocol.h"

using namespace Windows;
using namespace Windows::Online;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  XMemoryStream stream;
  stream.Write(data + 1, static_cast<int>(size - 1));
  stream.Seek(0, XSEEK_BEGIN);
  XPacket reply;
  reply.UnpackFromStream(&stream);
  ReplyErrorText(reply);
  switch (data[0] % 8) {
    case 0: {
      PLAYER_LOGIN_INFO2 info;
      ReadLoginReply(reply, info);
      break;
    }
    case 1: {
      std::vector<CHALLENGE3_RECORD> list;
      ReadRecordList(reply, list);
      break;
    }
    case 2: {
      // The same reply whole, and as the challenge dialog reads it.
      XMemoryStream copy;
      reply.PackToStream(&copy);
      copy.Seek(0, XSEEK_BEGIN);
      XPacket again;
      again.UnpackFromStream(&copy);
      std::vector<PLAYER6_RECORD> list, readable;
      ReadRecordList(reply, list);
      ReadReadableRecords<PLAYER6_RECORD>(again, readable);
      break;
    }
    case 3: {
      std::vector<MESSAGE2_RECORD> list;
      ReadRecordList(reply, list);
      break;
    }
    case 4: {
      TurnHandInReply out;
      ReadTurnHandInReply(reply, out);
      break;
    }
    case 5: {
      // A conversation: replies read one after another from the same packet.
      TurnReply out;
      while (ReadTurnReply(reply, out) && (out.kind == KIND_TURN || out.kind == KIND_NEW_GAME)) {
      }
      break;
    }
    case 6: {
      PLAYER_DETAILS_RECORD details;
      ACCOUNT_RECORD account;
      TakeRecord(reply, details);
      TakeRecord(reply, account);
      break;
    }
    default: {
      // The account creation's reply (12) and the notice it shows; the
      // restore's reply (56) is never read.
      int32_t result = 0;
      MESSAGE_RECORD why;
      if (ReadCreateAccountReply(reply, result, why) && result != 0)
        (void)(RecordText(why.text).size() + RecordText(why.link).size());
      break;
    }
  }
  return 0;
}
