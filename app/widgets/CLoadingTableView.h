#pragma once

#include "FreezeTableWidget.h"

class QLabel;
class QMovie;

// A frozen-column table with the busy overlay of the loading pages: shown
// while the table is disabled, for lists that fill asynchronously.
class CLoadingTableView : public FreezeTableWidget
{
    Q_OBJECT
public:
    CLoadingTableView(QWidget *parent, int = 0, bool = true);

    QWidget *overlay() const { return m_overlay; }
    QMovie *spinnerMovie() const { return m_movie; }

signals:
    void showLoading();
    void hideLoading();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_overlay;
    QMovie *m_movie = nullptr;
};
