// A 2 MB kind-2 lobby reply read over loopback through the socket stream,
// against a plain recv loop of the same bytes. Prints
//   ratio-socket-read R
// where R is the stream's time divided by the plain loop's (best of runs).
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "online/net/protocol.h"
#include "online/net/socket.h"

namespace {

using Windows::BYTE;

const std::vector<BYTE>& Reply() {
  static const std::vector<BYTE> bytes = [] {
    Windows::XPacket p;
    p.PackInt(Windows::Online::KIND_NEW_GAME);
    p.PackInt(7);
    std::vector<BYTE> big(2 * 1024 * 1024, 0x5a);
    p.PackData(Windows::PT_DATA, big.data(), 4096);
    p.PackData(Windows::PT_DATA, big.data(), static_cast<int>(big.size()));
    p.PackData(Windows::PT_DATA, nullptr, 0);
    Windows::GAME_RECORD r;
    Windows::Online::PackRecord(p, r);
    Windows::XMemoryStream out;
    p.PackToStream(&out);
    std::vector<BYTE> bytes(static_cast<size_t>(out.Size()));
    out.Seek(0, Windows::XSEEK_BEGIN);
    out.Read(bytes.data(), out.Size());
    return bytes;
  }();
  return bytes;
}

// A connected loopback pair; the peer sends the reply once per read.
struct Loopback {
  Windows::XSocket listener, client, server;
  Loopback() {
    listener.Bind(0, "127.0.0.1");
    listener.Listen();
    client.Connect("127.0.0.1", listener.GetPort());
    listener.Accept(&server);
  }
  template <class Read>
  bool Run(Read&& read) {
    std::thread sender([&] { server.Write(Reply().data(), static_cast<int>(Reply().size()), 0); });
    const bool ok = read();
    sender.join();
    return ok;
  }
};

Loopback& Pair() {
  static Loopback pair;
  return pair;
}

bool ReadOurs() {
  // One stream for the process: deleting it would disconnect the socket.
  static Windows::XSocketStream stream(&Pair().client, false);
  return Pair().Run([] {
    Windows::XPacket reply;
    return reply.UnpackFromStream(&stream) == 1 && reply.GetCount() == 6;
  });
}

bool ReadPlain() {
  return Pair().Run([] {
    std::vector<BYTE> in(Reply().size());
    size_t done = 0;
    while (done < in.size()) {
      const ssize_t n = recv(Pair().client.Descriptor(), in.data() + done, in.size() - done, 0);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  });
}

void BM_SocketStream(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadOurs());
}
BENCHMARK(BM_SocketStream);

void BM_PlainRecv(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadPlain());
}
BENCHMARK(BM_PlainRecv);

int PrintRatio(bool quick) {
  const int runs = quick ? 1 : 9;
  bool ours = true, plain = true;
  const double a = benchutil::BestSeconds(runs, [&] { ours = ReadOurs() && ours; });
  const double b = benchutil::BestSeconds(runs, [&] { plain = ReadPlain() && plain; });
  std::printf("ratio-socket-read %.3f\n", a / b);
  std::fflush(stdout);
  return ours && plain ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return benchutil::RunThenCompare(argc, argv, PrintRatio);
}
