// The buffer between the GUI thread's open answer and the engine's reader thread.
#include "StreamBuffer.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(std::chrono::milliseconds)

namespace {

constexpr auto longWait = 60s; // a read that is not woken waits this long: the test would hang visibly

// Reads until the end, an error or `limit` bytes, on a thread of its own (as the engine does).
struct Reader
{
    explicit Reader(StreamBuffer& buffer, qsizetype limit = 1 << 30, std::chrono::milliseconds pause = 0ms)
        : thread([this, &buffer, limit, pause] {
              char chunk[1000];
              while (got.size() < limit) {
                  const qint64 n = buffer.read(chunk, sizeof chunk);
                  if (n <= 0) {
                      last = n;
                      break;
                  }
                  got.append(chunk, n);
                  count = got.size();
                  std::this_thread::sleep_for(pause);
              }
              done = true;
          })
    {}
    ~Reader() { join(); }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
    QByteArray got; // read by the test only after join()
    std::atomic<qsizetype> count{0};
    qint64 last = 1;
    std::atomic<bool> done{false};
    std::thread thread;
};

QByteArray pattern(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 7 + i / 251) & 0xff);
    return out;
}

} // namespace

class TestStreamBuffer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bytesCrossThreadsUnderBackPressure();
    void howAWaitingReadEnds_data();
    void howAWaitingReadEnds();
    void readerGoneStopsTheWriter();
};

// A writer far faster than its reader: never more than the capacity queued, every byte arrives
// once and in order, and the writer is woken when room opens instead of polling.
void TestStreamBuffer::bytesCrossThreadsUnderBackPressure()
{
    const qsizetype capacity = 4096;
    StreamBuffer buffer(capacity, longWait);
    std::atomic<int> wakes{0};
    buffer.setWake([&] { ++wakes; });
    const QByteArray data = pattern(300 * 1000);
    Reader reader(buffer, data.size(), 0ms);
    qsizetype sent = 0;
    int refused = 0;
    while (sent < data.size()) {
        const qsizetype room = buffer.room();
        QVERIFY(room >= 0 && room <= capacity);
        QVERIFY(buffer.queued() <= capacity);
        const qsizetype n = buffer.write(data.constData() + sent, data.size() - sent);
        if (n < data.size() - sent) {
            ++refused;
            std::this_thread::yield();
        }
        sent += n;
    }
    buffer.finish(StreamBuffer::End::Eof);
    reader.join();
    QCOMPARE(reader.got.size(), data.size());
    QVERIFY(reader.got == data);
    QVERIFY(refused > 0); // the writer did meet a full buffer
    QVERIFY(wakes > 0);   // and was told when room opened
    buffer.setWake(nullptr);
}

// A read blocked in another thread is released by each way the stream can end, after the bytes
// already queued (except where the reader itself is stopped).
void TestStreamBuffer::howAWaitingReadEnds_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<std::chrono::milliseconds>("readTimeout");
    QTest::addColumn<int>("bytesRead");
    QTest::addColumn<int>("lastRead");
    QTest::addColumn<bool>("timedOut");
    // Before the action the writer has queued 5 bytes.
    QTest::newRow("answer ends cleanly") << "eof" << std::chrono::milliseconds(longWait) << 5 << 0 << false;
    QTest::newRow("answer cut off") << "error" << std::chrono::milliseconds(longWait) << 5 << -1 << false;
    QTest::newRow("engine cancels (stop, new load)")
        << "cancel" << std::chrono::milliseconds(longWait) << 5 << -1 << false;
    QTest::newRow("engine closes its reader") << "closeRead" << std::chrono::milliseconds(longWait) << 5 << -1 << false;
    QTest::newRow("server goes quiet") << "nothing" << std::chrono::milliseconds(200ms) << 5 << -1 << true;
}

void TestStreamBuffer::howAWaitingReadEnds()
{
    QFETCH(QString, action);
    QFETCH(std::chrono::milliseconds, readTimeout);
    QFETCH(int, bytesRead);
    QFETCH(int, lastRead);
    QFETCH(bool, timedOut);
    StreamBuffer buffer(64, readTimeout);
    QCOMPARE(buffer.write("hello", 5), 5);
    Reader reader(buffer);
    // The reader has taken the queued bytes and now waits for more.
    QTRY_COMPARE(reader.count.load(), qsizetype(bytesRead));
    QTest::qWait(50);
    QVERIFY(!reader.done);
    if (action == u"eof")
        buffer.finish(StreamBuffer::End::Eof);
    else if (action == u"error")
        buffer.finish(StreamBuffer::End::Error);
    else if (action == u"cancel")
        buffer.cancel(); // from another thread than the reader's, as the engine does
    else if (action == u"closeRead")
        buffer.closeRead();
    reader.join();
    QCOMPARE(reader.got.size(), qsizetype(bytesRead));
    QCOMPARE(reader.last, qint64(lastRead));
    QCOMPARE(buffer.timedOut(), timedOut);
    // Whatever ended it holds for every later read too.
    char byte;
    QCOMPARE(buffer.read(&byte, 1) <= 0, true);
}

// The engine lets go first: the writer is told (so it closes the connection), its further bytes
// are taken by nobody, and what was queued is dropped.
void TestStreamBuffer::readerGoneStopsTheWriter()
{
    StreamBuffer buffer(64, longWait);
    std::atomic<int> wakes{0};
    buffer.setWake([&] { ++wakes; });
    QCOMPARE(buffer.write(pattern(100).constData(), 100), 64); // full
    std::thread([&] { buffer.closeRead(); }).join();
    QCOMPARE(wakes.load(), 1);
    QVERIFY(buffer.readerGone());
    QCOMPARE(buffer.room(), 0);
    QCOMPARE(buffer.write("more", 4), 0);
    QCOMPARE(buffer.queued(), 0);
    // A writer that has gone clears its wake; a reader that closes later calls nobody.
    buffer.setWake(nullptr);
    buffer.closeRead();
    QCOMPARE(wakes.load(), 1);
}

QTEST_GUILESS_MAIN(TestStreamBuffer)
#include "tst_streambuffer.moc"
