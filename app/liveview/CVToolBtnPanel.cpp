/*
 * Builds the strip once in the constructor and then passes clicks on as signals. Split buttons use
 * their window count as group id, and function buttons use a fixed function number, so the clicked
 * id is already the signal's argument. The volume part works on a private copy of the record:
 * setVolume fills it, slider moves edit it, and releasing the slider tells the owner to save, who
 * can read the result through volumeConfig().
 */
#include "CVToolBtnPanel.h"

#include "CMainIni.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cstring>

namespace {
QFrame *spacer(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFixedSize(30, 10);
    return f;
}

// The box always gets a QHBoxLayout, which is what makes the static_cast in the constructor valid.
QGroupBox *group(QWidget *parent, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical, int spacing,
                 const QMargins &margins)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    g->setSizePolicy(horizontal, vertical);
    auto *l = new QHBoxLayout(g);
    l->setSpacing(spacing);
    l->setContentsMargins(margins);
    return g;
}

QToolButton *panelButton(QWidget *parent, const QSize &size, const QString &iconFile, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setFixedSize(size);
    b->setObjectName(QStringLiteral("VToolBtn"));
    QIcon icon;
    icon.addFile(iconFile, QSize(), QIcon::Normal, QIcon::Off);
    b->setIcon(icon);
    // The icon size equals the fixed button size, so the picture can fill the whole button.
    b->setIconSize(size);
    b->setToolTip(tip);
    return b;
}
} // namespace

CVToolBtnPanel::CVToolBtnPanel(const int *splitCounts, int splitCountLen, QWidget *parent, int hideFunctions)
    : QWidget(parent)
{
    const QString skin = CSkinManager::skinPath();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);

    QGroupBox *splits = group(this, QSizePolicy::Preferred, QSizePolicy::Expanding, 10, QMargins(0, 4, 0, 4));
    auto *splitLayout = static_cast<QHBoxLayout *>(splits->layout());
    splitLayout->addWidget(spacer(splits));
    m_splitGroup = new QButtonGroup(this);
    // A null array gives a strip without split buttons, whatever length is passed.
    for (int i = 0; splitCounts && i < splitCountLen; ++i) {
        const int n = splitCounts[i];
        QToolButton *b = panelButton(splits, QSize(30, 26), skin + QStringLiteral("/buttons/split%1.png").arg(n),
                                     QStringLiteral("%1 %2").arg(n).arg(tr("Split")));
        splitLayout->addWidget(b);
        // The count doubles as the id: the button for 16 windows has id 16, and onGroupBtnClicked
        // receives 16. Counts must therefore differ from one another.
        m_splitGroup->addButton(b, n);
    }
    layout->addWidget(splits);

    if (!hideFunctions) {
        auto *gap = new QFrame(this);
        gap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        gap->setFixedSize(30, 10);
        layout->addWidget(gap);
        QGroupBox *functions = group(this, QSizePolicy::Preferred, QSizePolicy::Preferred, 10, QMargins(20, 4, 20, 4));
        m_functionGroup = new QButtonGroup(this);
        struct Function
        {
            int id;
            const char *tip;
            const char *icon;
        };
        static const Function list[] = {
            {0, "Maximize Window", "MaximazeWindow"}, {1, "Save View", "SaveView"}, {2, "Tour", "StartTour"}};
        for (const Function &f : list) {
            // Function 0 sits in the same box as the split buttons, while the others go into the
            // functions box. All of them still share one button group, so placement does not
            // affect how clicks are reported.
            QWidget *owner = f.id == 0 ? static_cast<QWidget *>(splits) : functions;
            QToolButton *b =
                panelButton(owner, QSize(30, 30), QStringLiteral("%1/buttons/%2.png").arg(skin, f.icon), tr(f.tip));
            m_functionGroup->addButton(b, f.id);
            if (f.id == 0)
                splitLayout->addWidget(b);
            else
                functions->layout()->addWidget(b);
            if (f.id == 2)
                m_tour = b;
        }
        // The panel listens to its own signal, so emitting updateTourStatus on the panel is enough
        // to swap the tour icon.
        connect(this, &CVToolBtnPanel::updateTourStatus, this, &CVToolBtnPanel::onUpdateTourStatus);
        layout->addWidget(functions);
        // This connects signal to signal, so the function id leaves the panel without passing
        // through a slot.
        connect(m_functionGroup, &QButtonGroup::idClicked, this, &CVToolBtnPanel::triggerFunction);
    }
    // Added after the function buttons so that it closes the row to the right of the maximize
    // button too.
    splitLayout->addWidget(spacer(splits));

    m_volumeGroup = group(this, QSizePolicy::Preferred, QSizePolicy::Preferred, 5, QMargins(20, 4, 20, 4));
    layout->addWidget(m_volumeGroup);
    auto *sound = new QToolButton(m_volumeGroup);
    sound->setStyleSheet(QStringLiteral("QToolButton{background:rgba(0,0,0,0);}"));
    sound->setIconSize(QSize(20, 20));
    sound->setIcon(QIcon(skin + QStringLiteral("/icons/sound.png")));
    m_slider = new QSlider(Qt::Horizontal, m_volumeGroup);
    m_slider->setFixedWidth(80);
    m_slider->setRange(0, 100);
    m_volumeLabel = new QLabel(m_volumeGroup);
    m_volumeLabel->setFixedWidth(30);
    m_volumeLabel->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,255,255);}"));
    m_volumeGroup->layout()->addWidget(sound);
    m_volumeGroup->layout()->addWidget(m_slider);
    m_volumeGroup->layout()->addWidget(m_volumeLabel);
    connect(m_slider, &QSlider::valueChanged, this, &CVToolBtnPanel::onVolumeValueChange);
    connect(m_slider, &QSlider::sliderReleased, this, &CVToolBtnPanel::onVolumeValueSave);
    // The volume box stays hidden until setVolume sees a record whose valid field is not 0.
    m_volumeGroup->hide();

    // This expanding frame takes up the spare width, which keeps the groups together at the left.
    auto *rest = new QFrame(this);
    rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(rest);

    connect(m_splitGroup, &QButtonGroup::idClicked, this, &CVToolBtnPanel::onGroupBtnClicked);
}

void CVToolBtnPanel::setVolume(const VolumeConfig *record)
{
    // A null record keeps the earlier copy and only refreshes the display from it. The raw copy
    // requires VolumeConfig to remain trivially copyable.
    if (record)
        std::memcpy(&m_volume, record, sizeof m_volume);
    if (m_volume.valid == 0) {
        m_volumeGroup->hide();
        return;
    }
    m_volumeGroup->show();
    m_slider->setValue(m_volume.LeftVolume);
    // setValue emits valueChanged only if the slider's value changes. A first record with volume 0
    // leaves the slider at 0, so without this line the label would stay empty.
    m_volumeLabel->setText(QStringLiteral("%1").arg(m_volume.LeftVolume));
}

void CVToolBtnPanel::onVolumeValueChange(int value)
{
    // Runs for each step of a drag and changes just the label and the private copy; saving waits
    // for sliderReleased.
    m_volumeLabel->setText(QStringLiteral("%1").arg(value));
    m_volume.LeftVolume = value;
    m_volume.RightVolume = value;
}

void CVToolBtnPanel::onVolumeValueSave()
{
    emit saveValumeData();
}

void CVToolBtnPanel::onGroupBtnClicked(int count)
{
    // While changes are forbidden the user gets a message and the owner receives no signal, so the
    // grid keeps its layout.
    if (CMainIni::getForbidChange()) {
        FancyMessageBox::showMessage(tr("Cannot change window mode"));
        return;
    }
    emit changeWindowMode(count);
}

void CVToolBtnPanel::onUpdateTourStatus(bool touring)
{
    // The tour button does not exist when the panel was built with hideFunctions set.
    if (!m_tour)
        return;
    QIcon icon;
    icon.addFile(CSkinManager::skinPath() +
                     (touring ? QStringLiteral("/buttons/StopTour.png") : QStringLiteral("/buttons/StartTour.png")),
                 QSize(), QIcon::Normal, QIcon::Off);
    m_tour->setIcon(icon);
}
