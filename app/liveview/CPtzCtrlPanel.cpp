/*
 * Assembles the PTZ panel and turns every control into a command number with a value. The pad,
 * lens buttons, speed slider, presets and tour buttons all end in ptzContral, whose second
 * argument depends on the command: a preset for 14 to 16, a cruise for 17 and 18, a speed for 24.
 * Tour editing happens in a child dialog whose cruiseControl signal is passed on unchanged. The
 * panel itself does not contact a device; it depends on receivers of these two signals.
 */
#include "CPtzCtrlPanel.h"

#include "CCommandButton.h"
#include "CDialogTitle.h"
#include "CPTZButtons.h"
#include "CPointTourDialog.h"
#include "CSkinManager.h"
#include "FloatingPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Holds the runner in a function-local static, created on first use and shared by all panels. It
// is returned by reference so that setDialogRunner can assign to it, and it is empty until then.
CPtzCtrlPanel::DialogRunner &dialogRunner()
{
    static CPtzCtrlPanel::DialogRunner runner;
    return runner;
}

// Yields 0 for text that is not a decimal int, so an empty list reads as 0, a number no entry
// uses.
int decimal(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}
} // namespace

// Replaces how every panel opens the tour dialog, including panels that already exist. Passing an
// empty runner brings back the normal exec().
void CPtzCtrlPanel::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

// Qt::Window keeps the panel a top-level window even with a parent. As the frame is switched off,
// the CDialogTitle added below takes the place of the system title bar.
CPtzCtrlPanel::CPtzCtrlPanel(QWidget *parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    const QString skin = CSkinManager::skinPath();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);
    // The layout dictates both the minimum and maximum size of the panel, so the resize at the end
    // of the constructor can only act within those limits.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    m_title = new CDialogTitle(this);
    m_title->setFixedHeight(20);
    m_title->setTitle(tr("PTZ"));
    m_title->setTitleColor(CSkinManager::titleTextColor());
    m_title->setMinButtonHidden(true);
    m_title->hideMaxButton();
    m_title->initSkin(skin);
    layout->addWidget(m_title);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 3, 0, 3);
    controls->setSpacing(2);
    m_pad = new CPTZButtons(this);
    controls->addWidget(m_pad);
    auto *lens = new QGridLayout;
    lens->setContentsMargins(0, 0, 0, 0);
    lens->setHorizontalSpacing(2);
    lens->setVerticalSpacing(5);
    struct Row
    {
        int left;
        const char *leftTip;
        const char *leftPicture;
        const char *label;
        int right;
        const char *rightTip;
        const char *rightPicture;
    };
    // Each row lists the left, reducing command and the right, adding one. Mind the iris row:
    // there reducing is 13 and adding is 12, the reverse of the numeric order in the zoom and
    // focus rows.
    static const Row rows[] = {
        {8, "ZoomReduce", "/icons/image_narrow.png", "Zoom", 9, "ZoomAdd", "/icons/image_enlarg.png"},
        {13, "IrisReduce", "/icons/iris_narrow.png", "Iris", 12, "IrisAdd", "/icons/iris_enlarg.png"},
        {10, "FocusReduce", "/icons/focus_narrow.png", "Focus", 11, "FocusAdd", "/icons/focus_enlarg.png"},
    };
    auto makeLens = [&](int command, const char *tip, const char *picture, bool left) {
        auto *b = new CCommandButton(this);
        b->setCommand(command);
        b->setToolTip(tr(tip));
        b->setIcon(QIcon(skin + QLatin1String(picture)));
        b->setIconSize(QSize(16, 16));
        b->setFocusPolicy(Qt::NoFocus);
        // Only the outer corners are rounded, so the two buttons and the label between them read
        // as one strip.
        b->setStyleSheet(left ? QStringLiteral("CCommandButton{border-radius:0px;border-top-left-radius:3px;"
                                               "border-bottom-left-radius:3px;}")
                              : QStringLiteral("CCommandButton{border-radius:0px;border-top-right-radius:3px;"
                                               "border-bottom-right-radius:3px;}"));
        // Signal to signal: the button's command and value leave the panel unchanged.
        connect(b, &CCommandButton::clicked, this, &CPtzCtrlPanel::ptzContral);
        return b;
    };
    for (int r = 0; r < 3; ++r) {
        CCommandButton *left = makeLens(rows[r].left, rows[r].leftTip, rows[r].leftPicture, true);
        CCommandButton *right = makeLens(rows[r].right, rows[r].rightTip, rows[r].rightPicture, false);
        if (r == 0)
            left->setFixedSize(24, 24);
        else if (r == 2)
            left->setMaximumSize(26, 24);
        else
            left->setFixedSize(26, 24);
        right->setFixedSize(26, 24);
        auto *label = new QLabel(tr(rows[r].label), this);
        label->setFixedSize(60, 24);
        label->setAlignment(Qt::AlignCenter);
        lens->addWidget(left, r, 0);
        lens->addWidget(label, r, 1);
        lens->addWidget(right, r, 2);
        // Stored row by row with left before right, which gives the command order 8, 9, 13, 12,
        // 10, 11.
        m_lens << left << right;
    }
    controls->addLayout(lens);
    layout->addLayout(controls);

    auto *speedRow = new QHBoxLayout;
    speedRow->setContentsMargins(6, 0, 6, 4);
    speedRow->setSpacing(3);
    speedRow->addWidget(new QLabel(tr("Step"), this));
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setRange(1, 8);
    m_speed->setPageStep(1);
    // Set before valueChanged is connected, so building the panel sends no speed command. For the
    // same reason the label needs its own initial "5", which must match this value.
    m_speed->setValue(5);
    m_speedValue = new QLabel(QStringLiteral("5"), this);
    speedRow->addWidget(m_speed);
    speedRow->addWidget(m_speedValue);
    layout->addLayout(speedRow);

    auto *blank = new QWidget(this);
    blank->setFixedHeight(20);
    layout->addWidget(blank);

    // Fills a list with 1 to count. The text is the number itself and row 0 stands for 1, so
    // selections are read from the text.
    auto makeList = [this](int count) {
        auto *list = new QComboBox(this);
        for (int i = 1; i <= count; ++i)
            list->addItem(QString::number(i));
        list->setFixedHeight(20);
        return list;
    };
    // Captures skin by reference, which is fine only because the lambda is used inside the
    // constructor and not stored.
    auto makeTool = [this, &skin](const char *tip, const char *picture) {
        auto *b = new QToolButton(this);
        b->setToolTip(tr(tip));
        b->setIcon(QIcon(skin + QLatin1String(picture)));
        b->setObjectName(QStringLiteral("CommonToolButton"));
        return b;
    };
    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(tr("Preset:"), this));
    m_presets = makeList(255);
    m_jump = makeTool("Jump Preset", "/buttons/preset_jump.png");
    m_add = makeTool("Add Preset", "/buttons/plus.png");
    m_delete = makeTool("Reduce Preset", "/buttons/reduce.png");
    for (QWidget *w : std::initializer_list<QWidget *>{m_presets, m_jump, m_add, m_delete})
        presetRow->addWidget(w);
    layout->addLayout(presetRow);

    auto *cruiseRow = new QHBoxLayout;
    cruiseRow->addWidget(new QLabel(tr("Cruise:"), this));
    m_cruises = makeList(32);
    m_start = makeTool("Start Tour", "/buttons/ptz_start.png");
    m_stop = makeTool("Stop Tour", "/buttons/ptz_stop.png");
    m_setTour = makeTool("Set Tour", "/buttons/config.png");
    for (QWidget *w : std::initializer_list<QWidget *>{m_cruises, m_start, m_stop, m_setTour})
        cruiseRow->addWidget(w);
    layout->addLayout(cruiseRow);

    // Created once and reused for each opening, so the preset and stay time left in it are still
    // there the next time.
    m_dialog = new CPointTourDialog(this);

    connect(m_pad, &CPTZButtons::clicked, this, &CPtzCtrlPanel::ptzContral);
    // setNum is overloaded for int and double, so qOverload picks the version that matches the
    // slider's int.
    connect(m_speed, &QSlider::valueChanged, m_speedValue, qOverload<int>(&QLabel::setNum));
    connect(m_speed, &QSlider::valueChanged, this, &CPtzCtrlPanel::onSpeedValueChange);
    connect(m_jump, &QToolButton::clicked, this, &CPtzCtrlPanel::onGotoBtnClicked);
    connect(m_add, &QToolButton::clicked, this, &CPtzCtrlPanel::onAddBtnClicked);
    connect(m_delete, &QToolButton::clicked, this, &CPtzCtrlPanel::onDelBtnClicked);
    connect(m_start, &QToolButton::clicked, this, &CPtzCtrlPanel::onStartBtnClicked);
    connect(m_stop, &QToolButton::clicked, this, &CPtzCtrlPanel::onStopBtnClicked);
    connect(m_setTour, &QToolButton::clicked, this, &CPtzCtrlPanel::onEditBtnClicked);
    connect(m_dialog, &CPointTourDialog::cruiseControl, this, &CPtzCtrlPanel::cruiseControl);

    setObjectName(QStringLiteral("PtzCtrlPanel"));
    resize(220, 100);
}

int CPtzCtrlPanel::selectedPreset() const
{
    return decimal(m_presets->currentText());
}

int CPtzCtrlPanel::selectedCruise() const
{
    return decimal(m_cruises->currentText());
}

// Emitted for every change of value, so dragging from 5 to 8 can send several commands on the way.
void CPtzCtrlPanel::onSpeedValueChange(int value)
{
    emit ptzContral(24, value);
}

// This handler and the two after it send the chosen preset with 14 to go to it, 15 to add it and
// 16 to delete it.
void CPtzCtrlPanel::onGotoBtnClicked()
{
    emit ptzContral(14, selectedPreset());
}

void CPtzCtrlPanel::onAddBtnClicked()
{
    emit ptzContral(15, selectedPreset());
}

void CPtzCtrlPanel::onDelBtnClicked()
{
    emit ptzContral(16, selectedPreset());
}

// Starting uses 17 and stopping 18. Stop sends the cruise selected at that moment, which need not
// be the one that was started.
void CPtzCtrlPanel::onStartBtnClicked()
{
    emit ptzContral(17, selectedCruise());
}

void CPtzCtrlPanel::onStopBtnClicked()
{
    emit ptzContral(18, selectedCruise());
}

void CPtzCtrlPanel::onEditBtnClicked()
{
    // Has to come before the dialog opens: its cruise field is disabled, so this is the only way
    // the selected number reaches it.
    m_dialog->setCruise(selectedCruise());
    // An installed runner gets the dialog and decides how to run it; otherwise exec() blocks here
    // until the dialog is closed.
    if (dialogRunner())
        dialogRunner()(*m_dialog);
    else
        m_dialog->exec();
}

void CPtzCtrlPanel::resizeEvent(QResizeEvent *event)
{
    // The base handler goes first; the positioning call then follows on every resize, not just
    // when the panel first appears.
    QDialog::resizeEvent(event);
    centreOnPrimaryScreen(this);
}
