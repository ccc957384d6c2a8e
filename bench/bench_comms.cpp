// Requests per second through the request/reply queue over a loopback TCP
// connection, against a peer that answers every line at once:
//   build/bench/bench_comms

#include "BenchMain.h"

#include "machine/connection/CommsDelegate.h"
#include "machine/connection/CommsDispatcher.h"
#include "machine/connection/Connection_TCP.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Frames are lines "<code> <payload>\n".
class BenchLineDelegate : public czmq::CommsDelegate {
public:
    void parse(const QByteArray &bytes, QList<czmq::CommsResponse> &responses) override
    {
        m_buffer += bytes;
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            czmq::CommsResponse response;
            response.code = quint16(m_buffer.left(end).toUInt());
            responses.append(response);
            m_buffer.remove(0, end + 1);
        }
    }
    void notify(const czmq::CommsResponse &) override { }

private:
    QByteArray m_buffer;
};

// Answers "5\n" to every line it reads.
class BenchEchoPeer {
public:
    BenchEchoPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(m_listen, 1);
        socklen_t length = sizeof(address);
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const int client = ::accept(m_listen, nullptr, nullptr);
            char buffer[4096];
            while (!m_stop) {
                const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                for (ssize_t i = 0; i < n; ++i) {
                    if (buffer[i] == '\n')
                        ::send(client, "5\n", 2, MSG_NOSIGNAL);
                }
            }
            ::close(client);
        });
    }
    ~BenchEchoPeer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

void BM_QueueRoundTrips(benchmark::State &state)
{
    BenchEchoPeer peer;
    Connection_TCP tcp;
    tcp.SetTargetPorts(peer.port(), peer.port());
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    QElapsedTimer wait;
    wait.start();
    while (!tcp.Connect(10) && wait.elapsed() < 5000) { }
    czmq::CommsDispatcher dispatcher(tcp, new BenchLineDelegate);
    dispatcher.start();
    czmq::CommsRequest request;
    request.data = "ping\n";
    request.expectedCode = 5;
    request.timeoutMs = 5000;
    for (auto _ : state) {
        czmq::CommsResponse out;
        if (!dispatcher.pushAndWait(request, out, 0))
            state.SkipWithError("no reply");
    }
    state.SetItemsProcessed(state.iterations());
    dispatcher.requestInterruption();
    dispatcher.wait();
    tcp.Release();
}
BENCHMARK(BM_QueueRoundTrips)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv) { return BenchMain<QCoreApplication>(argc, argv); }
