#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QPixmap>
#include <functional>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

// The program's modal message box: a half-transparent layer in the skin's
// message-box colour over the parent, and the message (icon, text, buttons)
// in a frameless window of its own centred on it. The static functions answer
// the index of the clicked button (0 for the first), or -1 when the box was
// closed without a button (Escape, the window's close request).
class CMessageBox : public QDialog
{
    Q_OBJECT
public:
    // Runs a built box in place of its modal loop and answers for it; tests
    // set one so that no static function blocks. Null restores exec().
    using ExecHook = std::function<int(CMessageBox &)>;
    static void setExecHook(ExecHook hook);
    // Whether the screen has a compositing manager (which alone makes the
    // layer half transparent); tests replace it. Null restores the check of
    // the X screen's compositing-manager selection.
    using CompositorProbe = std::function<bool()>;
    static void setCompositorProbe(CompositorProbe probe);

    CMessageBox(int icon, const QString &title, const QString &text, QDialogButtonBox::StandardButtons buttons,
                QWidget *parent, bool centreOnParent);
    explicit CMessageBox(QWidget *parent);

    void setText(const QString &text);
    void setIcon(int icon);
    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role);
    void addButton(QAbstractButton *button, QDialogButtonBox::ButtonRole role);
    void removeButton(QAbstractButton *button);
    QAbstractButton *clickedButton() const { return m_clicked; }
    QList<QAbstractButton *> buttons() const { return m_customButtons; }
    QFrame *messageFrame() const { return m_frame; }
    QLabel *textLabel() const { return m_label; }

    static int information(QWidget *parent, const QString &title, const QString &text,
                           const QString &button0 = QString(), const QString &button1 = QString(),
                           const QString &button2 = QString(), int = 0, int = -1, bool centreOnParent = false);
    static int warning(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
                       const QString &button1 = QString(), const QString &button2 = QString(), int = 0, int = -1,
                       bool centreOnParent = false);
    static int question(QWidget *parent, const QString &title, const QString &text, const QString &button0 = QString(),
                        const QString &button1 = QString(), const QString &button2 = QString(), int = 0, int = -1,
                        bool centreOnParent = false);
    static int showMessageBox(QWidget *parent, int icon, const QString &title, const QString &text,
                              const QString &button0, const QString &button1, const QString &button2, int, int,
                              bool centreOnParent);

public slots:
    void done(int result) override;
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // The look of the plain variant of the core library.
    enum class Look
    {
        Skinned,
        Plain
    };
    CMessageBox(Look look, int icon, const QString &title, const QString &text, QWidget *parent);
    static int run(CMessageBox &box, const QString &button0, const QString &button1, const QString &button2);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void _q_buttonClicked(QAbstractButton *button);

private:
    void buildFrame(const QString &title, const QString &text);
    void placeFrame();
    void paintFrame();
    void maskFrame();

    Look m_look = Look::Skinned;
    QFrame *m_frame = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_iconLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QList<QAbstractButton *> m_customButtons;
    QAbstractButton *m_clicked = nullptr;
    // Without a compositor: what lay under the layer when it was shown.
    QPixmap m_under;
};
