#pragma once

#include <QGraphicsScene>
#include <QList>

class CDecoderItem;
class DecoderPreProgram;
struct DecoderPreProgramWnd;

// The TV wall: one item per window of the current scheme, which it edits in
// place (drops add windows, moves and resizes change their rectangles,
// removal deletes them). Saving is the page's. GUI thread.
class QTVWallScene : public QGraphicsScene
{
    Q_OBJECT
public:
    // The decoder tree's index among the item models.
    static constexpr int DecoderTree = 2;
    static constexpr int DecoderType = 3;

    explicit QTVWallScene(QObject *parent = nullptr);
    ~QTVWallScene() override;

    virtual QStringList mimeTypes() const;

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void loadPreProgram(DecoderPreProgram *scheme);
    bool removeDecoder(long device);

    DecoderPreProgram *currentScheme() const { return m_scheme; }
    // The item of a decoder (the one made last when a file lists it twice).
    CDecoderItem *item(long device) const;
    const QList<CDecoderItem *> &items() const { return m_items; }

signals:
    void doubleClicked(long device);
    void rightClicked(long device);

public slots:
    void clear();
    void onDeviceDisconnect(long device);
    void onDeviceConnect(long device);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    CDecoderItem *addItem(DecoderPreProgramWnd *window);
    void setColour(long device, unsigned colour);

    DecoderPreProgram *m_scheme = nullptr;
    bool m_decoderDrag = false;
    bool m_editable = false;
    // Every item the scene made, in order; a decoder may have several when a
    // hand-written file lists it twice, and all of them go together.
    QList<CDecoderItem *> m_items;
};
