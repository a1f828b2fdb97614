#pragma once

// The network container on the fake host: device 1 (a DVR) and device 2 (an
// IP camera), the ability record with the services a test offers, a page
// found by its tab title, the last save of a type.
#include "CConfigPageBase.h"
#include "CMyIpAddrEdit.h"
#include "CNetworkConfig.h"
#include "ConfigPageHarness.h"
#include "ConfigRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <initializer_list>

namespace nettest {

constexpr int Network = 17;

// The four bytes of a dotted address as a record keeps them.
inline QByteArray ipv4Bytes(const char *dotted)
{
    QByteArray b(4, '\0');
    const QList<QByteArray> parts = QByteArray(dotted).split('.');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        b[i] = char(parts[i].toInt());
    return b;
}

class NetworkFixture : public confharness::ConfigPageHarness
{
protected:
    void setUpDevices() override
    {
        host().addDevice(1, 0, 4, 4, 4, 2);
        host().addDevice(2, 2, 1, 0, 1, 1);
    }

    // The ability record of a device with the services at these bytes.
    void offer(long device, std::initializer_list<int> bytes)
    {
        QByteArray ability(204, '\0');
        for (int b : bytes)
            ability[b] = 1;
        host().setRecord(int(device), -1, 0, ability);
    }

    CNetworkConfig *container() { return qobject_cast<CNetworkConfig *>(window().page(Network)); }

    // The page of the tab, shown with the record given on the device
    // (channel -1); the container is opened anew so the page reads again.
    template <typename Page> Page *openTab(const char *title, int type, const QByteArray &rec, long device = 1)
    {
        host().setRecord(int(device), -1, type, rec);
        if (QWidget *shown = window().page(Network); shown && shown->isVisible())
            window().onReturnMainPanel();
        bind(device, -1);
        open(Network);
        CNetworkConfig *c = container();
        CConfigPageBase *page = c ? c->page(QString::fromLatin1(title)) : nullptr;
        if (!page) {
            ADD_FAILURE() << "no tab " << title;
            return nullptr;
        }
        c->tabWidget()->setCurrentWidget(page);
        settle();
        return qobject_cast<Page *>(page);
    }

    // The harness's case of a tab's page behind the container.
    confharness::PageCase tabCase(const char *title, int type, int length)
    {
        confharness::PageCase c = confharness::PageCase::forFunction(Network, type, length);
        c.channel = -1;
        const QString name = QString::fromLatin1(title);
        c.findPage = [this, name](QWidget *opened) -> CConfigPageBase * {
            auto *container = qobject_cast<CNetworkConfig *>(opened);
            if (!container)
                return nullptr;
            CConfigPageBase *page = container->page(name);
            if (!page && !container->isVisible()) {
                // A tab's page is made at the container's first showing.
                window().onFunctionSelected(Network);
                settle();
                window().onReturnMainPanel();
                page = container->page(name);
            }
            if (page && container->tabWidget()->currentWidget() != page) {
                container->tabWidget()->setCurrentWidget(page);
                settle();
            }
            return page;
        };
        c.containerApply = [](QWidget *opened) {
            if (auto *container = qobject_cast<CNetworkConfig *>(opened))
                container->onApply();
        };
        return c;
    }

    void apply()
    {
        container()->onApply();
        settle();
    }

    // The record of the last save of the type, empty when none went out.
    QByteArray lastSave(int type)
    {
        QByteArray saved;
        for (const auto &w : host().writes())
            if (w.type == type)
                saved = w.record;
        return saved;
    }
    int saves(int type)
    {
        int n = 0;
        for (const auto &w : host().writes())
            n += w.type == type;
        return n;
    }

    template <typename W> static W *child(QWidget *page, const char *name)
    {
        W *w = page ? page->findChild<W *>(QString::fromLatin1(name)) : nullptr;
        if (!w)
            ADD_FAILURE() << "no widget " << name;
        return w;
    }
    static void setLine(QWidget *page, const char *name, const QString &text)
    {
        if (auto *e = child<QLineEdit>(page, name))
            e->setText(text);
    }
    static void setAddress(QWidget *page, const char *name, const QString &text)
    {
        if (auto *e = child<CMyIpAddrEdit>(page, name))
            e->setText(text);
    }
    static void tick(QWidget *page, const char *name, bool on)
    {
        if (auto *b = child<QCheckBox>(page, name))
            b->setChecked(on);
    }

    static QByteArray ipv4(const char *dotted) { return ipv4Bytes(dotted); }
    static void put(QByteArray &rec, int offset, const QByteArray &bytes) { rec.replace(offset, bytes.size(), bytes); }
    static void putInt(QByteArray &rec, int offset, int32_t v)
    {
        ConfigRecord r(rec.data(), size_t(rec.size()));
        r.setInt32(size_t(offset), v);
    }
};

} // namespace nettest
