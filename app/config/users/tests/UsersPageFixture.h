#pragma once

// The device users page on the fake host: device 1 with a record of three
// groups and four users (the second one "default"), the message boxes
// answered by the test, and the dialogs driven during their modal run.
#include "CMessageBox.h"
#include "CUserManagerConfig.h"
#include "ConfigPageHarness.h"
#include "UserRecordBuilder.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace userstest {

inline QStringList deviceRights()
{
    return {"Account", "Monitor_01", "Monitor_02", "Replay_01", "QueryLog", "CloudUpgrade"};
}

inline QByteArray standardRecord()
{
    return userRecord(deviceRights(),
                      {{"admin", "all of it", deviceRights()},
                       {"user", "viewers", {"Monitor_01", "Replay_01", "Gone_Right"}},
                       {"guest", "", {"Monitor_02"}}},
                      {{"admin", "admin", deviceRights(), "boss", 1, 1},
                       {"default", "user", {"Monitor_01"}, "", 1, 0},
                       {"ann", "user", {"Replay_01"}, "night shift", 0, 0},
                       {"bob", "guest", {"Monitor_02"}, "", 0, 1}});
}

class UsersPageFixture : public confharness::ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions.append(box.textLabel()->text());
            return answer;
        });
    }
    void TearDown() override
    {
        CMessageBox::setExecHook(nullptr);
        ConfigPageHarness::TearDown();
    }

    // The page showing the record for device 1 on channel (-1: the device).
    CUserManagerConfig *openWith(const QByteArray &record, int channel = -1, bool safeQuestion = true)
    {
        QByteArray ability(204, '\0');
        ability[174] = char(safeQuestion);
        host().setRecord(1, -1, 0, ability);
        host().setRecord(1, channel, 0, ability);
        host().setRecord(1, channel, CUserManagerConfig::Type, record);
        host().setRecord(1, channel, CUserManagerConfig::RereadType, record);
        bind(1, channel);
        if (auto *shown = qobject_cast<CUserManagerConfig *>(window().page(36)); shown && shown->isVisible()) {
            emit shown->returnToMainPanel();
            settle();
        }
        auto *page = qobject_cast<CUserManagerConfig *>(open(36));
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(page && page->readSucceeded());
        return page;
    }

    static QPushButton *button(QWidget *w, const char *text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QLatin1String(text))
                return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    // Clicks the page's button; act runs on the dialog that the click runs
    // modally (the run ends there, or is rejected after act).
    template <class Dialog> void runDialog(QWidget *page, const char *text, const std::function<void(Dialog *)> &act)
    {
        bool ran = false;
        auto *timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer->stop();
            ran = true;
            act(d);
            settle();
            if (d->isVisible())
                d->reject();
        });
        timer->start(5);
        button(page, text)->click();
        delete timer;
        EXPECT_TRUE(ran) << text << " ran no dialog";
    }

    // The writes of a type sent so far.
    QList<confharness::FakeConfigHost::Write> writesOf(int type)
    {
        QList<confharness::FakeConfigHost::Write> out;
        for (const auto &w : host().writes())
            if (w.type == type)
                out.append(w);
        return out;
    }
    int readsOf(int type)
    {
        int n = 0;
        for (const auto &r : host().reads())
            n += r.type == type;
        return n;
    }

    QStringList questions;
    int answer = 0;
};

} // namespace userstest
