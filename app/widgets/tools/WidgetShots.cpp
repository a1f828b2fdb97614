// Lays a message box, a dialog box with its title band and the toast on the
// screen of a real X server and saves a screenshot of the whole screen.
//   xvfb-run -a -s "-screen 0 1280x800x24" build/tools/torvin_widget_shots shot.png
#include "CBoxDialog.h"
#include "CMessageBox.h"
#include "CMyIpAddrEdit.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The sample dialog for the picture: a filled-in form with a text field, an address field and two
// buttons. The buttons are connected to nothing, since the dialog is only shown, never answered.
class CShotGroupDlg : public CBoxDialog
{
public:
    explicit CShotGroupDlg(QWidget *parent) : CBoxDialog(parent)
    {
        setWindowTitle(QStringLiteral("Add Group"));
        auto *layout = new QVBoxLayout(this);
        // The top margin of 50 against 20 at the sides leaves room for the title band above the
        // form.
        layout->setContentsMargins(20, 50, 20, 16);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Group Name"), new QLineEdit(QStringLiteral("Warehouse")));
        auto *ip = new CMyIpAddrEdit;
        ip->setFixedSize(160, 24);
        ip->setText(QStringLiteral("192.168.1.10"));
        form->addRow(QStringLiteral("Address"), ip);
        layout->addLayout(form);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        for (const char *text : {"OK", "Cancel"}) {
            auto *b = new QPushButton(QLatin1String(text));
            b->setObjectName(QStringLiteral("NormalControlButton"));
            buttons->addWidget(b);
        }
        layout->addLayout(buttons);
        resize(360, 190);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Read after QApplication is built, because its constructor takes the Qt options it knows,
    // such as -platform, out of argv; what remains at argv[1] is the output path.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("widget-shots.png");
    CSkinManager::loadSkin();
    CSkinManager::applyToApplication();
    FancyMessageBox::init();

    QWidget back;
    back.setObjectName(QStringLiteral("MainWidget_Shots"));
    back.setAttribute(Qt::WA_StyledBackground);
    back.setWindowFlags(Qt::FramelessWindowHint);
    back.setGeometry(0, 0, 1000, 640);
    back.show();

    // Declared after back, as box is, so both are destroyed before it; a parent that went first
    // would delete children living on the stack.
    CShotGroupDlg dialog(&back);
    dialog.move(40, 40);
    dialog.show();

    CMessageBox box(4, QStringLiteral("Prompt"), QStringLiteral("Sure to delete the selected devices?"),
                    QDialogButtonBox::NoButton, &back, true);
    box.addButton(QStringLiteral("Yes"), QDialogButtonBox::ActionRole);
    box.addButton(QStringLiteral("No"), QDialogButtonBox::ActionRole);
    box.setModal(false);
    box.move(480, 60);
    box.show();

    FancyMessageBox::showMessage(QStringLiteral("Add Device Success!"));
    FancyMessageBox::Instance()->move(560, 420);

    int result = 1;
    // The delay runs inside app.exec(), giving the windows time to be painted. Capturing locals by
    // reference holds because main waits in exec() until quit().
    QTimer::singleShot(1800, &app, [&] {
        // Window 0 stands for the whole screen, so overlapping windows are included; the 1000 by
        // 640 cut matches the geometry of back.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 640);
        result = shot.save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return result;
}
