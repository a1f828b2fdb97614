// Development tool: runs Torvin's start-up on the real library with the
// simulated DVR, opens the log page (function 9) on its device tab, searches
// the DVR's own log of the last two days and saves a screenshot; then opens
// the log-storage dialog and saves a second one, and the backup page
// (function 45) for a third. Needs a real X server.
// Usage: torvin_log_page_shot <log.png> <storage.png> <backup.png>
#include "CLogInfoDevice.h"
#include "CLogInfoWidget.h"
#include "CLogStorage.h"
#include "CTorvinMainWidget.h"
#include "LiveFleet.h"
#include "ShotStartup.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <cstdio>

namespace {

bool save(const QString &out)
{
    LiveFleet::waitFor([] { return false; }, 800);
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(out))
        return true;
    std::fprintf(stderr, "torvin_log_page_shot: cannot write %s\n", qPrintable(out));
    return false;
}

QToolButton *button(QWidget *page, const char *text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

int shoot(CTorvinMainWidget &window, int device, const QStringList &shots)
{
    if (device <= 0 || !LiveFleet::logIn(device, 10000))
        return 3;
    window.onSelectedFuction(9);
    auto *page = qobject_cast<CLogInfoWidget *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "torvin_log_page_shot: function 9 shows no log page\n");
        return 4;
    }
    page->tabs()->setCurrentIndex(1);
    CLogInfoDevice *tab = page->deviceTab();
    QToolButton *set = button(tab, "Set");
    LiveFleet::waitFor([set] { return set->isVisible(); }, 5000);
    tab->findChild<QDateTimeEdit *>("dateTimeEditBegin")->setDateTime(QDateTime::currentDateTime().addDays(-2));
    button(tab, "Search")->click();
    auto *rows = qobject_cast<QStandardItemModel *>(tab->findChild<QTableView *>("tableViewLog")->model());
    LiveFleet::waitFor([rows] { return rows->rowCount() > 0; }, 5000);
    std::printf("%d rows, Set %s\n", rows->rowCount(), set->isVisible() ? "shown" : "hidden");
    if (!save(shots[0]))
        return 6;
    set->click();
    CLogStorage *dialog = tab->logStorage();
    LiveFleet::waitFor([dialog] { return dialog->isVisible(); }, 5000);
    if (!save(shots[1]))
        return 6;
    dialog->close();
    window.onSelectedFuction(45);
    return save(shots[2]) ? 0 : 6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <log.png> <storage.png> <backup.png>\n", argv[0]);
        return 2;
    }
    const QStringList shots = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                               QString::fromLocal8Bit(argv[3])};
    return runShotStartup(app, [&](CTorvinMainWidget &window, int device) { return shoot(window, device, shots); });
}
