#pragma once

#include "CConfigPageBase.h"

#include <memory>

namespace Ui {
class CNetARSPConfig;
}

// The device's active registration servers (type 17, 1720 bytes): five
// entries of one server kind each, picked by their kind; the form shows one
// entry at a time and keeps the edits of every entry shown since the last
// load, which are saved together. Entries of the kind "None" are not
// offered.
class CNetARSPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int Type = 17;
    static constexpr int Length = 1720;

    explicit CNetARSPConfig(QWidget *parent = nullptr);
    ~CNetARSPConfig() override;

public slots:
    void onchangedDDNSType(int index);
    void onstateChanged(int state);

protected:
    void readRecord(int nResult) override;
    bool writeRecord() override;

private:
    // The entry of a list item (entry 0 for no item).
    int entryOf(int item) const;
    void showEntry(int entry);
    void storeEntry(int entry);

    std::unique_ptr<Ui::CNetARSPConfig> ui;
    char *m_pConfig = nullptr;
    int m_shownItem = 0;
    // What the address editor showed for the entry: a server the editor
    // cannot show (a host name) goes back as read unless the user typed one.
    QString m_shownServer;
};
