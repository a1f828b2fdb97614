#pragma once

#include "CBoxDialog.h"

#include <QByteArray>

namespace Ui {
class CLPRConfig;
}

class CDetectAreaLabel;

// Where and how the device reads plates: the detection area drawn over a
// snapshot, the local plate prefix (a province of the built-in prefix table
// and one of its region letters) and the smallest and largest plate width.
// It edits its own copy of the 156-byte plate block of the plate detection
// record; its widgets show the block it was last given, OK takes the form
// into the copy and Cancel puts the copy's values back.
class CLPRConfig : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int BlockSize = 156;
    static constexpr size_t Letter = 0, Province = 4, Area = 32, MaxWidth = 144, MinWidth = 148;
    static constexpr int LowestWidth = 50, HighestWidth = 250;

    explicit CLPRConfig(QWidget *parent = nullptr);
    ~CLPRConfig() override;

    // The block (null keeps the copy) and the snapshot (empty keeps the
    // picture); the widgets then show the block. Returns 1.
    int setLprInfo(const char *info, const QString &picturePath);
    int getLprInfo(char *info) const;
    const QByteArray &block() const { return m_block; }
    CDetectAreaLabel *picture() const;

public slots:
    void onCurrentProvinecNameChanged(int index);
    void onCurrentCityNameChanged(int index);
    void onUpdateCapturePic(const QString &path);
    // Widths, province and letter into the copy; false (with the toast) when
    // the widths are refused, and nothing is stored.
    bool onSaveConfig();
    void onApply();
    void onOK();
    void onCancel();
    void onStateChanged(int state);

private:
    void showBlock();

    Ui::CLPRConfig *m_ui;
    QByteArray m_block;
};
