// The facade's view and tour project wrappers: what they announce and log.
#include "FacadeTestSupport.h"

#include "FixedText.h"

#include <QSignalSpy>

using namespace facadetest;

using ViewProjectTest = FacadeFixture;

// A positive result is the id of the new view and must reach the signal; the negative results must
// pass through to the caller with neither signal nor log entry.
TEST_F(ViewProjectTest, StoringAViewAnnouncesAndLogsItOnlyOnSuccess)
{
    struct Case
    {
        int result;
        bool stored;
    };
    const QString name = QString::fromUtf8("Hall \xc3\xb8st");
    for (const Case &c : {Case{7, true}, Case{-23, false}, Case{-33, false}, Case{-1, false}}) {
        // Clears what the previous case logged, so the expected size of one or zero holds for this
        // case alone.
        clearRecords();
        script().setResult("CreateViewProject", c.result);
        QSignalSpy added(facade(), &CGlobalLogic::viewProjectAdded);
        EXPECT_EQ(facade()->createViewProject(name.toLocal8Bit().constData(), 64, 9), c.result) << c.result;
        const QList<ScriptedHalvo::Call> calls = script().callsTo("CreateViewProject");
        // Stops here if nothing was called, since last() must not be used on an empty list.
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.last().args, (QVariantList{name.toLocal8Bit(), 64, 9})) << c.result;
        ASSERT_EQ(added.count(), c.stored ? 1 : 0) << c.result;
        ASSERT_EQ(logs().size(), c.stored ? 1 : 0) << c.result;
        if (c.stored) {
            EXPECT_EQ(added.at(0).at(0).toInt(), 7);
            // The name goes in as local 8-bit text, so the facade has to decode it the same way
            // for the signal and the log to match.
            EXPECT_EQ(added.at(0).at(1).toString(), name);
            EXPECT_EQ(logs().at(0).SubLogType, 18);
            EXPECT_EQ(FixedText::read(logs().at(0).Info), "View Name : " + name);
        }
    }
}

TEST_F(ViewProjectTest, CallingAViewLogsItsName)
{
    // Knows only id 2; for other ids it returns 0 and leaves the record alone.
    script().handlers.GetViewProject = [](int id, Halvo_ViewProjectInfo *out) {
        if (id != 2)
            return 0;
        FixedText::write(out->Name, "Gate");
        out->WindowMode = 4;
        return 1;
    };
    Halvo_ViewProjectInfo view{};
    EXPECT_EQ(facade()->getViewProject(2, &view), 1);
    EXPECT_EQ(view.WindowMode, 4);
    ASSERT_EQ(logs().size(), 1);
    EXPECT_EQ(logs().at(0).SubLogType, 20);
    EXPECT_EQ(FixedText::read(logs().at(0).Info), "View Name : Gate");

    // Neither failure adds to the log. The unknown id still reaches the library, while the null
    // record is answered with -1 beforehand, so the library sees two calls out of three.
    EXPECT_EQ(facade()->getViewProject(3, &view), 0);
    EXPECT_EQ(facade()->getViewProject(2, nullptr), -1);
    EXPECT_EQ(logs().size(), 1) << "only a view read is logged";
    EXPECT_EQ(script().callsTo("GetViewProject").size(), 2) << "a null record never reaches the library";
}

TEST_F(ViewProjectTest, TourProjectCountPasses)
{
    script().setResult("GetTourProjectsCount", 3);
    EXPECT_EQ(facade()->getTourProjectsCount(), 3);
}
