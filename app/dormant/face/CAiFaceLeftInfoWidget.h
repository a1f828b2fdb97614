#pragma once

#include <QWidget>

struct Halvo_AIFaceInfo_CV_Face;
class QListWidget;

// One attribute icon per detected face of the latest batch, captioned with
// the age. Rows are reused: a shorter batch hides the rows it does not use.
class CAiFaceLeftInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAiFaceLeftInfoWidget(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

public slots:
    void SetAllAiFaceInfo(int nCount, Halvo_AIFaceInfo_CV_Face *aifaceInfo_CV_Face, unsigned char *pImageInfo,
                          int nWidth, int nHeight);

private:
    QListWidget *m_list;
};
