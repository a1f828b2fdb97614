#pragma once

#include "CBoxDialog.h"
#include "CDetectAreaLabel.h"

namespace Ui {
class CFaceDetectSelectAreaConfig;
}

// The rectangle in which the device looks for faces, drawn over a snapshot of
// the channel. It keeps the area it was given until OK takes the one drawn;
// Cancel puts back the area it was given.
class CFaceDetectSelectAreaConfig : public CBoxDialog
{
    Q_OBJECT
public:
    static constexpr int AreaSize = 16;

    explicit CFaceDetectSelectAreaConfig(QWidget *parent = nullptr);
    ~CFaceDetectSelectAreaConfig() override;

    // The 16 area bytes (x, y, width, height as int32, or null to keep the
    // area) and the snapshot (an empty path keeps the picture).
    void setAreaAndPicture(const char *area, const QString &picturePath);
    void getArea(char *dst) const;
    const CDetectAreaLabel::Area &area() const { return m_area; }
    CDetectAreaLabel *picture() const;

    static CDetectAreaLabel::Area readArea(const char *bytes);
    static void writeArea(const CDetectAreaLabel::Area &area, char *bytes);

public slots:
    void onOK();
    void onCancel();

private:
    Ui::CFaceDetectSelectAreaConfig *m_ui;
    CDetectAreaLabel::Area m_area;
};
