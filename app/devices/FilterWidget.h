#pragma once

#include <QWidget>

class HintLineEdit;
class IconButton;

// A one-line filter field with a hint and a fading clear button; emits
// filterChanged while the user types (not when the text is set by code) and
// each time it is shown.
class FilterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FilterWidget(QWidget *parent = nullptr, int layoutMode = 0);

    QString text() const;
    void setText(const QString &text);
    void setEditHeight(int height);
    HintLineEdit *lineEdit() const { return m_edit; }
    IconButton *clearButton() const { return m_button; }

signals:
    void filterChanged(const QString &text);

public slots:
    void reset();
    void checkButton(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    HintLineEdit *m_edit = nullptr;
    IconButton *m_button = nullptr;
    QString m_oldText;
};
