#pragma once

#include "CBoxDialog.h"

#include <array>
#include <memory>

class QCheckBox;
namespace Ui {
class CLogStorage;
}

// "Log Storage Ctrl": where a device keeps its own log, in memory and, while
// it keeps it in memory, also in flash. Shows a device's 2-byte record of
// configuration type 340 and writes it back through the facade, for a user
// with the device-configuration right only. GUI thread.
class CLogStorage : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int RecordType = 340;
    static constexpr int RecordSize = 2;

    explicit CLogStorage(QWidget *parent = nullptr);
    ~CLogStorage() override;

    // Shows the device's record; the caller then runs the dialog.
    void setLogStorage(int device, const unsigned char *record);

    int device() const { return m_device; }
    QCheckBox *memoryBox() const;
    QCheckBox *flashBox() const;

public slots:
    void onSave();
    void onCheckBoxMemoryClicked();

private:
    std::unique_ptr<Ui::CLogStorage> m_ui;
    std::array<unsigned char, RecordSize> m_record{};
    int m_device = -1;
};
