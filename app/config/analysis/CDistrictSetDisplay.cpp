#include "CDistrictSetDisplay.h"

#include "AreaUnits.h"
#include "CCoverArea.h"
#include "ConfigRecord.h"
#include "RuleGeometry.h"
#include "ui_CDistrictSetDisplay.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace {

// Left, middle and right; the further areas have no name.
const char *const Names[CDistrictSetDisplay::Room] = {"\u5de6", "\u4e2d", "\u53f3", "", "", "", ""};

} // namespace

CDistrictSetDisplay::CDistrictSetDisplay(QWidget *parent)
    : CTitledDialog(parent, Qt::Dialog | Qt::FramelessWindowHint, false), m_ui(new Ui::CDistrictSetDisplay),
      m_param(ParamSize, '\0')
{
    m_ui->setupUi(this);
    for (int n = 1; n <= Offered; ++n)
        m_ui->comboBox->addItem(QStringLiteral("%1").arg(n));
    m_ui->comboBox->setCurrentIndex(0);
    connect(m_ui->comboBox, &QComboBox::currentIndexChanged, this, &CDistrictSetDisplay::onShowNumChange);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &CDistrictSetDisplay::onOK);
}

CDistrictSetDisplay::~CDistrictSetDisplay()
{
    delete m_ui;
}

QRect CDistrictSetDisplay::getVideoArea() const
{
    // Before the first layout the label has no place yet: where the form's
    // margins put it, at its fixed size.
    if (m_ui->labelPicture->x() == 0)
        return QRect(QPoint(10, 40), m_ui->labelPicture->minimumSize());
    return m_ui->labelPicture->geometry();
}

void CDistrictSetDisplay::makeAreas()
{
    for (int i = 0; i < Room; ++i)
        if (!m_areas[i]) {
            m_areas[i] = new CCoverArea(getVideoArea(), this, QString::fromUtf8(Names[i]));
        }
}

QRect CDistrictSetDisplay::storedArea(int i) const
{
    const ConfigRecord p(const_cast<char *>(m_param.constData()), ParamSize);
    const size_t at = Areas + AreaStride * size_t(i);
    // The units come from the device: each is kept within the picture's
    // units before the rectangle adds them up.
    const auto unit = [&](size_t offset) { return std::clamp(p.int32(offset), 0, RuleGeometry::Units); };
    return QRect(unit(at), unit(at + 4), unit(at + 8), unit(at + 12));
}

int CDistrictSetDisplay::initPlateInfo(const char *config, const QString &strImage)
{
    if (config)
        m_param = QByteArray(config, ParamSize);
    m_picture = strImage;
    // The snapshot first: the areas are placed on the picture they mark.
    if (!strImage.isEmpty())
        onUpdateCapturePic(strImage);
    makeAreas();
    const QRect v = getVideoArea();
    for (int i = 0; i < Room; ++i) {
        m_areas[i]->setBounds(v);
        m_placed[i] = AreaUnits::toPixels(storedArea(i), v);
        m_areas[i]->setGeometry(m_placed[i]);
    }
    // More spaces than offered show as many as offered; none, none.
    const int count = ConfigRecord(m_param.data(), ParamSize).count(Count, Offered);
    {
        const QSignalBlocker quiet(m_ui->comboBox);
        m_ui->comboBox->setCurrentIndex(count - 1);
    }
    onShowNumChange(count - 1);
    return 1;
}

int CDistrictSetDisplay::getPlateInfo(char *config) const
{
    if (config)
        std::copy(m_param.constBegin(), m_param.constEnd(), config);
    return 1;
}

void CDistrictSetDisplay::onUpdateCapturePic(const QString &pic)
{
    const QImage image(pic);
    // A picture without a size gives the label no shape.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    QLabel *label = m_ui->labelPicture;
    const int width = label->minimumWidth();
    const int height = int(double(image.height()) / image.width() * width);
    if (height <= 0)
        return;
    label->setFixedSize(width, height);
    label->setPixmap(QPixmap::fromImage(image).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    adjustSize();
    for (CCoverArea *a : m_areas)
        if (a)
            a->setBounds(getVideoArea());
}

void CDistrictSetDisplay::onShowNumChange(int index)
{
    makeAreas();
    for (int i = 0; i < Room; ++i)
        m_areas[i]->setVisible(i <= index);
}

void CDistrictSetDisplay::onOK()
{
    const QRect v = getVideoArea();
    ConfigRecord p(m_param.data(), ParamSize);
    const int count = m_ui->comboBox->currentIndex() + 1;
    p.setInt32(Count, count);
    for (int i = 0; i < count && i < Room; ++i) {
        if (!m_areas[i])
            continue;
        const QRect g = m_areas[i]->geometry();
        const QRect u = AreaUnits::kept(storedArea(i), m_placed[i], g, v);
        const size_t at = Areas + AreaStride * size_t(i);
        p.setInt32(at, u.x());
        p.setInt32(at + 4, u.y());
        p.setInt32(at + 8, u.width());
        p.setInt32(at + 12, u.height());
        m_placed[i] = g;
    }
    accept();
}
