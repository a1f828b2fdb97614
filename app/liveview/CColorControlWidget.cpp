/*
 * Turns four sliders into colour values and back. A slider move updates its number label and,
 * through emitChanged, sends all four values together in one colorChanged, so a receiver needs no
 * earlier state. The slider called chroma carries brightness. Moves made by the program, in
 * setColor and onDefault, run with m_emit off; otherwise they would come back as if the user had
 * made them.
 */
#include "CColorControlWidget.h"

#include "CDialogTitle.h"
#include "CSkinManager.h"
#include "FloatingPanel.h"
#include "ui_CColorControl.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

CColorControlWidget::CColorControlWidget(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint), m_ui(new Ui::CColorControl)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);

    m_title = new CDialogTitle(this);
    m_title->setFixedHeight(20);
    m_title->setTitle(tr("VideoColor"));
    m_title->setTitleColor(CSkinManager::titleTextColor());
    m_title->setMinButtonHidden(true);
    m_title->hideMaxButton();
    m_title->initSkin(CSkinManager::skinPath());
    layout->addWidget(m_title);

    m_form = new QWidget(this);
    m_ui->setupUi(m_form);
    layout->addWidget(m_form);

    // setNum has an int and a double overload, so the pointer must be picked with qOverload. These
    // links do not depend on m_emit: the labels also follow moves made by setColor.
    connect(m_ui->m_chromaSlider, &QSlider::valueChanged, m_ui->m_chromaValue, qOverload<int>(&QLabel::setNum));
    connect(m_ui->m_hueSlider, &QSlider::valueChanged, m_ui->m_hueValue, qOverload<int>(&QLabel::setNum));
    connect(m_ui->m_contrastSlider, &QSlider::valueChanged, m_ui->m_contrastValue, qOverload<int>(&QLabel::setNum));
    connect(m_ui->m_saturationSlider, &QSlider::valueChanged, m_ui->m_saturationValue, qOverload<int>(&QLabel::setNum));
    connect(m_ui->m_chromaSlider, &QSlider::valueChanged, this, &CColorControlWidget::onBrightnessChanged);
    connect(m_ui->m_contrastSlider, &QSlider::valueChanged, this, &CColorControlWidget::onContrastChanged);
    connect(m_ui->m_saturationSlider, &QSlider::valueChanged, this, &CColorControlWidget::onSaturationChanged);
    connect(m_ui->m_hueSlider, &QSlider::valueChanged, this, &CColorControlWidget::onHueChanged);
    connect(m_ui->m_btnSetDefault, &QToolButton::clicked, this, &CColorControlWidget::onSetDefault);
    connect(m_ui->m_btnReset, &QToolButton::clicked, this, &CColorControlWidget::onDefault);

    m_ui->m_btnReset->setObjectName(QStringLiteral("ColorToolButton"));
    m_ui->m_btnSetDefault->setObjectName(QStringLiteral("ColorToolButton"));
    setObjectName(QStringLiteral("ColorControlWidget"));
    resize(200, 100);
    m_ui->m_btnSetDefault->hide();
    // The flag starts false, so value changes during the setup above emit nothing.
    m_emit = true;
}

// Defined here because the header only forward-declares the form class, and unique_ptr needs the
// complete type to delete it.
CColorControlWidget::~CColorControlWidget() = default;

QToolButton *CColorControlWidget::resetButton() const
{
    return m_ui->m_btnReset;
}

void CColorControlWidget::emitChanged()
{
    if (!m_emit)
        return;
    emit colorChanged(toValue(m_ui->m_chromaSlider->value()), toValue(m_ui->m_contrastSlider->value()),
                      toValue(m_ui->m_saturationSlider->value()), toValue(m_ui->m_hueSlider->value()));
}

void CColorControlWidget::onBrightnessChanged(int)
{
    emitChanged();
}

void CColorControlWidget::onContrastChanged(int)
{
    emitChanged();
}

void CColorControlWidget::onSaturationChanged(int)
{
    emitChanged();
}

void CColorControlWidget::onHueChanged(int)
{
    emitChanged();
}

void CColorControlWidget::onSetDefault()
{
    emit colorDefault(toValue(m_ui->m_chromaSlider->value()), toValue(m_ui->m_contrastSlider->value()),
                      toValue(m_ui->m_saturationSlider->value()), toValue(m_ui->m_hueSlider->value()));
}

void CColorControlWidget::onDefault()
{
    // With the flag on, each setValue could emit a mixture of old and reset values. One signal
    // with the final values replaces them.
    m_emit = false;
    for (QSlider *s : {m_ui->m_chromaSlider, m_ui->m_hueSlider, m_ui->m_contrastSlider, m_ui->m_saturationSlider})
        s->setValue(50);
    // Matches the sliders: position 50 gives 50 * 128 / 100 = 64.
    emit colorChanged(64, 64, 64, 64);
    emit defaultColor();
    m_emit = true;
}

void CColorControlWidget::setColor(int brightness, int contrast, int saturation, int hue)
{
    // Positions are coarser than values, so a round trip can lose a step: 65 gives 6500 / 128 =
    // 50, and position 50 reads back as 64. Being silent here keeps that rounded value from being
    // sent out over the exact one.
    m_emit = false;
    m_ui->m_chromaSlider->setValue(toPosition(brightness));
    m_ui->m_contrastSlider->setValue(toPosition(contrast));
    m_ui->m_saturationSlider->setValue(toPosition(saturation));
    m_ui->m_hueSlider->setValue(toPosition(hue));
    m_emit = true;
}

void CColorControlWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    centreOnPrimaryScreen(this);
}
