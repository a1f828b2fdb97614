// Capture through Qt multimedia: the sink hands each block to the callback
// only with both callback and user set, and the collection opens and closes
// through its blocking signals from another thread.
#include "DevCtrlTestSupport.h"

#include "connectors/CAudioCollection.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Heard
{
    QByteArray bytes;
    int calls = 0;
};

void Hear(const char *block, int length, void *user)
{
    auto *h = static_cast<Heard *>(user);
    h->bytes.append(block, length);
    ++h->calls;
}

} // namespace

TEST(AudioCollection, SinkHandsBlocksToItsCallback)
{
    QMyIODevice sink;
    ASSERT_TRUE(sink.open(QIODevice::ReadWrite));
    Heard heard;
    EXPECT_EQ(sink.write("ab", 2), 2) << "without callback the block is taken and dropped";
    sink.SetCallback(&Hear, nullptr);
    EXPECT_EQ(sink.write("cd", 2), 2);
    EXPECT_EQ(heard.calls, 0) << "no user, no call";
    sink.SetCallback(&Hear, &heard);
    EXPECT_EQ(sink.write("efgh", 4), 4);
    EXPECT_EQ(heard.bytes, QByteArray("efgh"));
    char out[4];
    EXPECT_EQ(sink.read(out, sizeof out), 0) << "reading gives nothing";
}

TEST(AudioCollection, OpensAndClosesThroughItsSignals)
{
    int argc = 1;
    char name[] = "AudioCollection";
    char *argv[] = {name};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    CAudioCollection *collection = CAudioCollection::Instance();
    Heard heard;
    std::atomic<bool> done{false};
    int opened = -1, openedAgain = -1, closed = -1;
    std::thread caller([&] {
        emit collection->sig_OpenAudioRecord(&Hear, 16, 8000, 640, 0, &heard, &opened);
        emit collection->sig_OpenAudioRecord(&Hear, 16, 8000, 640, 0, &heard, &openedAgain);
        emit collection->sig_CloseAudioRecord(&closed);
        done = true;
    });
    // The caller's blocking emits need this thread's events until the caller
    // is done, however slowly it starts (a sanitized build): the wait is
    // bounded by time, never by a count of passes over an empty queue, and
    // the events go on being served past the limit so the join cannot block.
    QElapsedTimer waited;
    waited.start();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (waited.elapsed() > 10000)
            break;
    }
    EXPECT_TRUE(done.load()) << "open, open and close took more than 10 s";
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    caller.join();
    const bool input = !QMediaDevices::defaultAudioInput().isNull();
    // Without an audio input (as on a build machine) the open fails cleanly.
    EXPECT_EQ(opened, input ? 1 : 0);
    EXPECT_EQ(openedAgain, input ? 1 : 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(collection->IsOpen());
    if (!collection->Sink()->isOpen())
        collection->Sink()->open(QIODevice::WriteOnly);
    EXPECT_EQ(collection->Sink()->write("xy", 2), 2);
    EXPECT_EQ(heard.calls, 0) << "a closed collection has no callback";
    CAudioCollection::UnInstance();
}
