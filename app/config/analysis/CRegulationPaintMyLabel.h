#pragma once

#include "ConfigRecord.h"
#include "RuleGeometry.h"

#include <QByteArray>
#include <QLabel>
#include <QPixmap>

class QPainter;

// The drawing surface of the perimeter rule editor: the channel's snapshot
// under the rule being edited (a tripwire or a polygon of up to 8 corners)
// with its direction marks. Single corners or the whole shape are dragged
// with the mouse. It keeps its own copies of the tripwire and area rules;
// the editor takes them back through lineRule() and areaRule().
class CRegulationPaintMyLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int MaxVertices = 8;
    static constexpr int LineSize = 180, AreaSize = 68;
    // Offsets inside the editor's perimeter block.
    static constexpr size_t AreaOn = 12, Area = 16, LineOn = 84, Line = 88;
    // Offsets inside the area copy and the tripwire copy.
    static constexpr size_t AreaDirection = 12, AreaCount = 32, AreaCorners = 36;
    static constexpr size_t LineDouble = 16, LineStart = 24, LineEnd = 28, LineEntries = 12, LineEntrySize = 20;
    enum Mode
    {
        NoMode = -1,
        LineMode = 0,
        AreaMode = 1
    };

    // Where a drawing finds its rule: the offsets of the two rules in the
    // block handed to setPaintData, and of the endpoints, the direction, the
    // corner count and the corners inside the copies.
    struct Layout
    {
        size_t blockSize;
        size_t line, lineSize, lineStart, lineEnd;
        size_t area, areaSize, areaDirection, areaCount, areaCorners;
    };
    // Which marks a rule shows on its line or first edge: along vertex 0 to
    // 1, the other way round, or both.
    enum class Marks
    {
        None,
        Forward,
        Backward,
        Both
    };
    explicit CRegulationPaintMyLabel(QWidget *parent = nullptr);
    ~CRegulationPaintMyLabel() override = default;

    // Starts the drawing afresh from the block (the 268-byte perimeter block
    // here, the layout's block in a twin): the picture (an
    // empty path draws nothing), the label's geometry whose size scales the
    // units, and the rule the block's switches choose.
    void setPaintData(const QString &path, const QRect &geometry, char *block);
    // The copies, refreshed from the drawing in their mode.
    QByteArray lineRule();
    QByteArray areaRule();

    int mode() const { return m_mode; }
    int vertexCount() const { return m_count; }
    QPointF vertex(int i) const { return i >= 0 && i < MaxVertices ? m_vertices[i] : QPointF(); }
    const RuleGeometry::Mark &mark(int k) const { return m_marks[k & 1]; }
    // Whether the second mark is drawn (a rule of both directions).
    bool secondMark() const;
    // A drawing of a plain polygon has no direction marks.
    void setMarksShown(bool shown) { m_marksShown = shown; }

protected:
    CRegulationPaintMyLabel(QWidget *parent, const Layout &layout);

    // The mode the block asks for, after the clamps a load applies to it;
    // NoMode loads no shape.
    virtual int chooseMode(ConfigRecord &block) const;
    virtual Marks lineMarks() const;
    virtual Marks areaMarks() const;
    // Whether the tripwire's body may be grabbed and moved.
    virtual bool lineGrabbable() const;
    // Drawn over the shape and its marks.
    virtual void paintOver(QPainter &) const {}
    ConfigRecord lineCopy() const;
    ConfigRecord areaCopy() const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setVertex(const QPointF &p, int i);
    void updateMarks();
    bool hitTestShape(const QPointF &p) const;
    QSize drawSize() const { return m_geometry.size(); }
    QRectF handle(int i) const;

    const Layout m_layout;
    QPointF m_vertices[MaxVertices];
    RuleGeometry::Mark m_marks[2];
    QByteArray m_line;
    QByteArray m_area;
    int m_mode = NoMode;
    int m_selected = -1;
    QPointF m_anchor;
    QString m_path;
    QRect m_geometry;
    bool m_movingShape = false;
    bool m_movingVertex = false;
    QPixmap m_background;
    // The background at the label's size, made once per picture and size
    // rather than on every repaint.
    QPixmap m_scaled;
    int m_count = 0;
    bool m_marksShown = true;
};
