/*
 * Shows a TLineSeries as a frequency response chart on Qt Charts, and turns mouse, wheel and key
 * input into point edits and zooms. A TChartModel built on the same series does the arithmetic:
 * the axis window, the placed line, labels, grid, pick, readout and legend geometry. This view
 * copies those results into two QLineSeries, two category axes and its own painting. The series'
 * OnChange and OnPointChange callbacks drive ShowPoints and PointChanged. Many changes end in
 * Refresh, which clears the series, lets the model arrange the axis window, then places the points
 * for the plot's device-pixel columns. Point edits go through steps_, which may be null; then a
 * press still picks, but keys fall through to QChartView and nothing is moved, added or deleted.
 */
#include "ResponseChartView.h"

#include "AxisLabels.h"
#include "Translations.h"
#include "ViewPicture.h"

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QColor kLineColor = QColor::fromRgb(TLineSeries::Color);
const QColor kHighlightColor(255, 0, 0, 128);
const QColor kAxisColor(0x40, 0x40, 0x40);
const QColor kGridColor(0xA9, 0xA9, 0xA9);
const QColor kGradientStart(0xEA, 0xEA, 0xEA);
const QColor kGradientEnd(Qt::white);
const QColor kReferenceColor(0x80, 0x80, 0x80);
const QColor kPickColor(0xE0, 0x60, 0x00);
const QColor kFitColor(0x00, 0x99, 0x44);
constexpr qreal kMarkerSize = 7;      // a single point
constexpr qreal kSmallMarkerSize = 5; // each point of a sparse line

// Cosmetic, so the width counts device pixels whatever the painter's transform; drawBackground
// rescales it by the device scale before drawing.
QPen ReferencePen() {
    QPen pen(kReferenceColor, 1.5, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    return pen;
}

QPen FitPen() {
    QPen pen(kFitColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    return pen;
}

// The plain pen of the profile line. SetHighlighted swaps between it and HighlightPen, and
// DrawLine's picture is keyed on the pen, so a swap strokes the picture anew.
QPen LinePen() {
    return QPen(kLineColor, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Qt Charts draws a solid pen segment by segment, and where the half-transparent segments overlap
// at the points they show darker dots. Any other pen style is drawn as one path; one dash longer
// than any screen keeps the line whole.
QPen HighlightPen() {
    QPen pen(kHighlightColor, 3, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // A dash 1e6 units long with a 1-unit gap: a line on screen ends before its first gap. Being
    // non-solid, the pen also makes StrokeLine draw one path.
    pen.setDashPattern({1e6, 1});
    return pen;
}

// The axis labels and every text measurement (Arrange, the readout box, the legend) use this one
// font, so measured sizes match the drawn text.
QFont LabelFont() {
    return QFont(QStringLiteral("Verdana"), 8);
}

void StyleAxis(QCategoryAxis* axis) {
    // Each label sits at its own value rather than between two category boundaries.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setLabelsFont(LabelFont());
    axis->setLabelsColor(Qt::black);
    axis->setLineVisible(false); // drawn crisp by the view
    // The grid is off here because drawBackground paints it itself on whole device pixels.
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setShadesVisible(false);
    axis->setTitleVisible(false);
}

} // namespace

ResponseChartView::ResponseChartView(TLineSeries& series, QWidget* parent)
    : QChartView(parent), series_(series), model_(series), line_(new QLineSeries),
      hoverZone_(new QLineSeries), frequencyAxis_(new QCategoryAxis), gainAxis_(new QCategoryAxis) {
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false); // the gradients come from drawBackground
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // Tracking delivers moves with no button held, which the hover highlight and the readout need.
    setMouseTracking(true);

    // The chart takes over the series and axes.
    chart->addSeries(line_);
    chart->addSeries(hoverZone_); // added last, so it lies on top and gets the pointer first
    chart->addAxis(frequencyAxis_, Qt::AlignBottom);
    chart->addAxis(gainAxis_, Qt::AlignLeft);
    // Both series share both axes, so a value maps to the same spot on either.
    for (QLineSeries* s : {line_, hoverZone_}) {
        s->attachAxis(frequencyAxis_);
        s->attachAxis(gainAxis_);
    }
    // Pens and axis looks after adding: the chart theme decorates what it is given.
    line_->setPen(LinePen());
    line_->setMarkerSize(kMarkerSize);
    // The hover zone paints nothing: no pen style, only the width kHoverWidth, while ShowLine
    // gives it the same points as the line.
    QPen zone(Qt::NoPen);
    zone.setWidthF(kHoverWidth);
    hoverZone_->setPen(zone);
    StyleAxis(frequencyAxis_);
    StyleAxis(gainAxis_);

    // A change of the whole series rebuilds everything through ShowPoints; one point's change goes
    // to PointChanged, where the model decides how much must be placed again.
    series_.OnChange = [this] { ShowPoints(); };
    series_.OnPointChange = [this](std::size_t index, TLineSeries::TPointChange change) {
        PointChanged(index, change);
    };
    // Shows whatever the series already holds, before any callback has fired.
    ShowPoints();
    // Arrange(false) passes the new plot size to the model; the axes and labels are only rewritten
    // when it returns true.
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        Arrange(false);
        viewport()->update(); // the back wall and grid move with the plot area
    });
}

ResponseChartView::~ResponseChartView() {
    // Both lambdas capture this, so they are cleared before the view goes away and the series can
    // no longer call into it.
    series_.OnChange = nullptr;
    series_.OnPointChange = nullptr;
}

// Ties the model to the editor's rows and keeps pointers to the name and file fields, which
// LegendNames reads on each paint of the legend.
void ResponseChartView::Follow(TChartRows& rows, TTextField& name, TTextField& file) {
    model_.Follow(rows);
    name_ = &name;
    file_ = &file;
    // Name or file edits only matter while a legend shows, since only the legend shows the
    // profile's name.
    const auto repaint = [this](const std::u16string&) {
        if (HasReference() || HasFit()) {
            viewport()->update(); // the legend names the profile
        }
    };
    nameSub_ = name.Edits.Subscribe(repaint);
    fileSub_ = file.Edits.Subscribe(repaint);
}

// Order matters: the model takes the new series first, Refresh rebuilds axes and line from it, and
// only then is the pen reset.
void ResponseChartView::ShowPoints() {
    model_.SeriesChanged(); // new points show at the automatic ranges
    Refresh();
    SetHighlighted(false); // new points start plain, even when a key changed them under the pointer
}

// When the model reports the point placed, ShowLine copies the model's line as it stands;
// otherwise PlacePoints recomputes it. Outside a drag the change settles at once; during a drag it
// settles on release.
void ResponseChartView::PointChanged(std::size_t index, TLineSeries::TPointChange change) {
    const bool placed = model_.PointChanged(index, change);
    if (dragging_) {
        if (placed) {
            ShowLine();
        } else {
            PlacePoints();
        }
    } else {
        Settle();
    }
}

// A zoomed window stays as the user set it and only the points are placed again. Unzoomed, the
// model settles the points and Refresh lets the automatic ranges follow the edited data.
void ResponseChartView::Settle() {
    if (model_.Zoomed()) {
        PlacePoints();
        return;
    }
    model_.PointsSettled();
    Refresh();
}

void ResponseChartView::ShowNote(const std::u16string& note) {
    model_.Note(note);
    viewport()->update();
}

void ResponseChartView::ReleasePoints() {
    line_->clear();
    hoverZone_->clear();
}

// Arrange runs before PlacePoints so the axes already hold the window the points are then placed
// for; true makes the model arrange even when the plot size is unchanged.
void ResponseChartView::Refresh() {
    ReleasePoints();
    Arrange(true);
    PlacePoints();
}

// The model gets the plot's columns in device pixels and its logical width; ShowLine then copies
// the result into the series.
void ResponseChartView::PlacePoints() {
    model_.PlacePoints(Columns(), chart()->plotArea().width());
    ShowLine();
}

void ResponseChartView::ShowLine() {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(model_.Line().size()));
    for (const TPlotPoint& p : model_.Line()) {
        points.append({p.Place, p.Db});
    }
    // A sparse line shows its points as small markers, and Qt Charts draws it.
    const bool markers = model_.Markers();
    ReleasePoints();
    line_->setMarkerSize(points.size() == 1 ? kMarkerSize : kSmallMarkerSize);
    line_->setPointsVisible(markers);
    // A dense line is hidden from Qt Charts and stroked by DrawLine from drawForeground, which
    // checks drawsLine_; a sparse line with markers is left to Qt Charts.
    drawsLine_ = !markers;
    line_->setVisible(markers);
    {
        // A QSignalBlocker on nullptr blocks nothing, so line_ only sends change signals while Qt
        // Charts draws it; the hidden line still holds the points that DrawLine reads.
        const QSignalBlocker quiet(drawsLine_ ? line_ : nullptr);
        line_->replace(points);
    }
    {
        const QSignalBlocker quiet(hoverZone_);
        hoverZone_->replace(points);
    }
    viewport()->update();
}

// The plot's left edge and width in device pixels: the top-left goes from chart to scene to
// viewport, then both numbers are scaled by the pixel ratio. For example, a left of 40.5 and a
// width of 600 at ratio 2 give 81 and 1200. paintEvent hands these to the model to learn when
// points need placing again.
TPlotColumns ResponseChartView::Columns() const {
    const QRectF plot = chart()->plotArea();
    const QPointF left = viewportTransform().map(chart()->mapToScene(plot.topLeft()));
    const double ratio = devicePixelRatioF();
    return {left.x() * ratio, plot.width() * ratio};
}

// The widest expected label, "00.0k", and the font's height set the room for labels. The model
// returns false when the axes need no change.
void ResponseChartView::Arrange(bool always) {
    const QFontMetricsF metrics(LabelFont());
    const QSizeF plot = chart()->plotArea().size();
    if (!model_.Arrange(plot.width(), plot.height(),
                        metrics.horizontalAdvance(QStringLiteral("00.0k")), metrics.height(),
                        always)) {
        return;
    }
    const TChartWindow shown = model_.Window();
    frequencyAxis_->setRange(shown.Left, shown.Right);
    gainAxis_->setRange(shown.Bottom, shown.Top);
    WriteLabels();
}

// Labels are built for the ranges the axes hold now, in the user's notation. NotationChanged needs
// nothing else, since the ranges stay.
void ResponseChartView::WriteLabels() {
    SetAxisLabels(frequencyAxis_, frequencyAxis_->min(), frequencyAxis_->max(),
                  model_.FrequencyLabels(UserNotation));
    SetAxisLabels(gainAxis_, gainAxis_->min(), gainAxis_->max(), model_.GainLabels(UserNotation));
    viewport()->update();
}

void ResponseChartView::NotationChanged() {
    WriteLabels();
}

void ResponseChartView::SetHighlighted(bool on) {
    // The early return stops each pointer move from setting the pen again and repainting.
    if (on == highlighted_) {
        return;
    }
    highlighted_ = on;
    line_->setPen(on ? HighlightPen() : LinePen());
    viewport()->update(); // the wide pen reaches past what the chart repaints for the line
}

void ResponseChartView::paintEvent(QPaintEvent* event) {
    // Checked on each paint, so a moved plot or a changed pixel ratio places the points again
    // before the chart paints them.
    if (model_.NeedsPlacing(Columns())) {
        PlacePoints();
    }
    QChartView::paintEvent(event);
    if (const QString readout = ReadoutText(); !readout.isEmpty()) {
        // In the plot's top left corner, over the chart and outside any picture of it.
        QPainter painter(viewport());
        painter.setFont(LabelFont());
        const TPlotFrame plot = Frame();
        const QFontMetricsF metrics(LabelFont());
        // The box pads the text by 5 pixels on each side and 3 above and below. For example, text
        // 60 wide and 12 high gives a 70 by 18 box, 4 pixels in from the plot's corner.
        const QRectF box(plot.Left + 4, plot.Top + 4, metrics.horizontalAdvance(readout) + 10,
                         metrics.height() + 6);
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(kGridColor);
        // Shrunk by one so the 1-pixel outline falls inside the filled box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, readout);
    }
    // A 1-pixel frame in the palette's highlight color along all four viewport edges marks
    // keyboard focus; focusInEvent and focusOutEvent repaint to add or remove it.
    if (hasFocus()) {
        QPainter painter(viewport());
        const QRect edge = viewport()->rect();
        const QColor frame = palette().color(QPalette::Highlight);
        painter.fillRect(edge.left(), edge.top(), edge.width(), 1, frame);
        painter.fillRect(edge.left(), edge.bottom(), edge.width(), 1, frame);
        painter.fillRect(edge.left(), edge.top(), 1, edge.height(), frame);
        painter.fillRect(edge.right(), edge.top(), 1, edge.height(), frame);
    }
}

void ResponseChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    viewport()->update();
}

void ResponseChartView::focusOutEvent(QFocusEvent* event) {
    // While a drag is open the move stays open; mouseReleaseEvent or Escape ends it.
    if (steps_ && !dragging_) {
        steps_->EndMove(); // a run of key presses ends with the focus
    }
    QChartView::focusOutEvent(event);
    viewport()->update();
}

void ResponseChartView::drawBackground(QPainter* painter, const QRectF&) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);

    const QRectF panel = mapToScene(viewport()->rect()).boundingRect();
    // A vertical gradient over the visible scene: the start color stays flat over the lower half,
    // then fades to white at the top.
    QLinearGradient panelGradient(panel.bottomLeft(), panel.topLeft());
    panelGradient.setColorAt(0, kGradientStart);
    panelGradient.setColorAt(0.5, kGradientStart);
    panelGradient.setColorAt(1, kGradientEnd);
    painter->fillRect(panel, panelGradient);

    // From here on the painter counts device pixels.
    const QTransform toDevice = painter->deviceTransform();
    const QRectF plot = toDevice.mapRect(chart()->mapRectToScene(chart()->plotArea()));
    // Putting the inverse device transform in front makes the painter's device transform the
    // identity. Rectangles 1 unit wide are then exactly one device pixel, sharp with antialiasing
    // off.
    painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
    const TChartWindow axes = Axes();
    const std::optional<TPixelGrid> grid =
        model_.Grid({plot.left(), plot.top(), plot.width(), plot.height()}, axes);
    // Without a grid from the model, only the panel gradient is drawn.
    if (!grid) {
        painter->restore();
        return;
    }
    const QRect wall(QPoint(grid->Left, grid->Top), QPoint(grid->Right, grid->Bottom));
    QLinearGradient wallGradient(wall.bottomLeft(), wall.topLeft());
    wallGradient.setColorAt(0, kGradientStart);
    wallGradient.setColorAt(1, kGradientEnd);
    painter->fillRect(wall, wallGradient);
    // Grid positions come from the model as whole device pixels, and each line is a 1-pixel fill
    // rather than a stroked pen.
    for (int column : grid->Columns) {
        painter->fillRect(column, wall.top(), 1, wall.height(), kGridColor);
    }
    for (int row : grid->Rows) {
        painter->fillRect(wall.left(), row, wall.width(), 1, kGridColor);
    }
    // The left and bottom axis lines that StyleAxis hid from Qt Charts.
    painter->fillRect(wall.left(), wall.top(), 1, wall.height(), kAxisColor);
    painter->fillRect(wall.left(), wall.bottom(), wall.width(), 1, kAxisColor);

    // The reference and the fit behind the profile's line, which the chart draws over the
    // background.
    const auto drawCurve = [&](const std::vector<TPlotPoint>& points, QPen pen) {
        // A single point makes no curve.
        if (points.size() < 2) {
            return;
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setClipRect(plot);
        // A linear map from axis values to the plot in device pixels, with y flipped. For example,
        // axes from 0 to 100 across a plot 800 wide starting at 100 put a Place of 25 at x = 300.
        const double xSpan = axes.Right - axes.Left;
        const double ySpan = axes.Top - axes.Bottom;
        QPolygonF path;
        path.reserve(static_cast<qsizetype>(points.size()));
        for (const TPlotPoint& p : points) {
            path.append({plot.left() + (p.Place - axes.Left) / xSpan * plot.width(),
                         plot.bottom() - (p.Db - axes.Bottom) / ySpan * plot.height()});
        }
        // The painter now counts device pixels, so the cosmetic width is multiplied by the
        // horizontal device scale; at ratio 2 the 1.5-wide pens draw 3 pixels.
        pen.setWidthF(pen.widthF() * toDevice.m11());
        painter->setPen(pen);
        painter->drawPolyline(path);
    };
    // Reference first, so the fit lies on top where they cross.
    drawCurve(model_.ReferenceLine(), ReferencePen());
    drawCurve(model_.FitLine(), FitPen());
    painter->restore();
}

// Reached only while drawsLine_ is set. The two translations together put the origin at the plot's
// top-left in the scene, where StrokeLine's plot-local points belong.
void ResponseChartView::DrawLine(QPainter* painter) {
    const QList<QPointF> values = line_->points();
    if (values.size() < 2) {
        return;
    }
    // In the plot's own coordinates, as Qt Charts places the points of a series.
    const QRectF area = chart()->plotArea();
    const TChartWindow axes = Axes();
    painter->save();
    painter->translate(chart()->mapToScene(area.topLeft()) - area.topLeft());
    painter->translate(area.topLeft());
    const TPlotFrame frame = LineClip({area.left(), area.top(), area.width(), area.height()});
    const QRectF clip(frame.Left, frame.Top, frame.Width, frame.Height);
    const QPen pen = line_->pen();
    const QTransform device = painter->deviceTransform();
    // A scaled or rotated device gets a direct stroke and no kept picture.
    if (device.type() > QTransform::TxTranslate) {
        StrokeLine(*painter, values, area, axes, clip, pen);
        painter->restore();
        return;
    }
    // On the device's own pixels the line's picture is kept: a repaint that changes nothing of
    // it (the readout, a pick, the legend) puts it back instead of stroking every point. Drawn
    // with the same fraction of a pixel in its offset, the picture is the line drawn in place.
    const QPointF offset(device.dx(), device.dy());
    // For example, an offset of (10.25, 20.5) gives a phase of (0.25, 0.5); a change in that
    // fraction would shift the line within its pixels, so it is part of the key.
    const QPointF phase(offset.x() - std::floor(offset.x()), offset.y() - std::floor(offset.y()));
    const QRectF onDevice = clip.translated(offset);
    const QPoint origin(static_cast<int>(std::floor(onDevice.left())),
                        static_cast<int>(std::floor(onDevice.top())));
    const QSize size(static_cast<int>(std::ceil(onDevice.right())) - origin.x(),
                     static_cast<int>(std::ceil(onDevice.bottom())) - origin.y());
    TLinePicture& kept = linePicture_;
    // The points are compared by the address of the list's shared data, which each replace changes
    // and which the kept copy holds alive, so the address cannot be reused. Every other input that
    // shapes the stroke is compared as well.
    if (kept.Points.constData() != values.constData() || kept.Points.size() != values.size() ||
        kept.Area != area || !(kept.Axes == axes) || kept.Pen != pen || kept.Clip != clip ||
        kept.Phase != phase || kept.Hints != painter->renderHints()) {
        // The picture covers the clip rectangle widened to whole device pixels.
        kept = {QImage(size, QImage::Format_ARGB32_Premultiplied),
                values,
                area,
                axes,
                pen,
                clip,
                phase,
                painter->renderHints()};
        kept.Image.fill(Qt::transparent);
        QPainter onPicture(&kept.Image);
        onPicture.setRenderHints(painter->renderHints());
        // For example, an x offset of 10.25 and a clip left of 3 give a device left of 13.25 and
        // an origin of 13. The picture's translation is -2.75, so the clip edge lands at 0.25 in
        // the picture, the same fraction as on the device.
        onPicture.translate(offset - QPointF(origin));
        StrokeLine(onPicture, values, area, axes, clip, pen);
    }
    // origin minus offset in painter coordinates is origin on the device, so the picture lands on
    // whole pixels.
    painter->drawImage(QPointF(origin) - offset, kept.Image);
    painter->restore();
}

void ResponseChartView::StrokeLine(QPainter& painter, const QList<QPointF>& values,
                                   const QRectF& area, const TChartWindow& axes, const QRectF& clip,
                                   const QPen& pen) {
    // For example, axes from 0 to 100 over an area 500 wide give a scale of 5, so a value of 40
    // lands at x = 200; y counts down from the area's top.
    const double xScale = area.width() / (axes.Right - axes.Left);
    const double yScale = area.height() / (axes.Top - axes.Bottom);
    QList<QPointF> points(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        points[i] = {(values[i].x() - axes.Left) * xScale,
                     area.height() - (values[i].y() - axes.Bottom) * yScale};
    }
    painter.setClipRect(clip);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A solid pen goes as one polyline. Any other style, such as the highlight's long dash, goes
    // as one path so the pattern runs along the whole line. DrawLine only calls this with at least
    // two points.
    if (pen.style() == Qt::SolidLine) {
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    } else {
        QPainterPath path(points[0]);
        for (qsizetype i = 1; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
        painter.drawPath(path);
    }
}

void ResponseChartView::drawForeground(QPainter* painter, const QRectF&) {
    if (drawsLine_) {
        DrawLine(painter);
    }
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A picked index at or past Count draws nothing.
    if (const auto picked = model_.PickedPoint(); picked && *picked < series_.Count()) {
        // The model turns the point's frequency into its Place, which is mapped through line_'s
        // axes into the scene.
        const double x = model_.Place(series_.XValues()[*picked]);
        const QPointF at =
            chart()->mapToScene(chart()->mapToPosition({x, series_.YValues()[*picked]}, line_));
        // The ring is drawn only for a point within one pixel of the plot.
        if (plot.adjusted(-1, -1, 1, 1).contains(at)) {
            painter->setPen(QPen(kPickColor, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(at, 5, 5);
        }
    }
    if (const QStringList names = LegendNames(); !names.isEmpty()) {
        // In a corner of the plot: a stroke of each line and its name.
        const QFont font = LabelFont();
        const QFontMetricsF metrics(font);
        // The pens follow LegendNames' order (profile, then reference, then fit), so pens[row]
        // strokes the row named names[row].
        QList<QPen> pens = {LinePen()};
        if (HasReference()) {
            pens.append(ReferencePen());
        }
        if (HasFit()) {
            pens.append(FitPen());
        }
        // The model sizes the legend box from the widest name.
        double textWidth = 0;
        for (const QString& name : names) {
            textWidth = std::max(textWidth, metrics.horizontalAdvance(name));
        }
        const TChartModel::TLegend legend =
            model_.Legend({plot.left(), plot.top(), plot.width(), plot.height()}, Axes(), textWidth,
                          metrics.height());
        const TPlotFrame& box = legend.Box;
        painter->setPen(kGridColor);
        painter->setBrush(QColor(255, 255, 255, 220));
        painter->drawRect(QRectF(box.Left, box.Top, box.Width, box.Height));
        painter->setFont(font);
        for (qsizetype row = 0; row < names.size(); ++row) {
            const TChartModel::TLegendRow& at = legend.Rows[static_cast<std::size_t>(row)];
            painter->setPen(pens[row]);
            painter->drawLine(QPointF(at.StrokeLeft, at.Y), QPointF(at.StrokeRight, at.Y));
            painter->setPen(Qt::black);
            painter->drawText(QRectF(at.Name.Left, at.Name.Top, at.Name.Width, at.Name.Height),
                              Qt::AlignLeft | Qt::AlignVCenter, names[row]);
        }
    }
    painter->restore();
}

void ResponseChartView::ShowReference(const TLineSeries& reference, const QString& name) {
    referenceName_ = name;
    model_.ShowReference(reference); // the automatic ranges now cover the reference too
    Refresh();
}

void ResponseChartView::ClearReference() {
    referenceName_.clear();
    model_.ClearReference();
    Refresh();
}

QStringList ResponseChartView::LegendNames() const {
    // Empty while neither a reference nor a fit shows, which leaves the legend out.
    if (!HasReference() && !HasFit()) {
        return {};
    }
    // Either field may be unset before Follow; an empty text then goes to LegendProfileName.
    const std::u16string name = name_ ? name_->Text() : std::u16string();
    const std::u16string file = file_ ? file_->Text() : std::u16string();
    const std::u16string shown = LegendProfileName(name, file);
    // Only the word for a profile without name or file is the interface's; a profile may well be
    // named "Profile" itself.
    QStringList names = {shown != name && shown != file ? CoreText(shown)
                                                        : QString::fromStdU16String(shown)};
    if (HasReference()) {
        names.append(referenceName_);
    }
    if (HasFit()) {
        names.append(CoreText(u"EQ fit"));
    }
    return names;
}

void ResponseChartView::ShowFit(std::vector<double> x, std::vector<double> y) {
    model_.ShowFit(std::move(x), std::move(y));
    Refresh();
}

void ResponseChartView::ClearFit() {
    // Refreshes only when a fit was shown, so clearing again costs no redraw.
    if (HasFit()) {
        model_.ClearFit();
        Refresh();
    }
}

// The window the axes hold now, as Arrange set it from the model.
TChartWindow ResponseChartView::Axes() const {
    return {frequencyAxis_->min(), frequencyAxis_->max(), gainAxis_->min(), gainAxis_->max()};
}

// The plot rectangle in viewport coordinates, in logical pixels, unlike the device pixels of
// Columns.
TPlotFrame ResponseChartView::Frame() const {
    const QRectF plot = viewportTransform().mapRect(chart()->mapRectToScene(chart()->plotArea()));
    return {plot.left(), plot.top(), plot.width(), plot.height()};
}

QString ResponseChartView::ReadoutText() const {
    return CoreText(model_.ReadoutText());
}

void ResponseChartView::UpdateReadout(QPointF at) {
    // The model reports whether the readout changed, and only then is the viewport repainted.
    if (model_.PointerAt(Frame(), at.x(), at.y(), UserNotation)) {
        viewport()->update();
    }
}

void ResponseChartView::mousePressEvent(QMouseEvent* event) {
    // Other buttons keep QChartView's handling.
    if (event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    const TPlotFrame frame = Frame();
    if (steps_) {
        steps_->EndMove(); // a run of key presses ends here
    }
    // Ctrl+click on the plot, away from any point, adds a point at the values under the pointer
    // and shows the note that Add returns; this needs steps_.
    if (steps_ && event->modifiers().testFlag(Qt::ControlModifier) &&
        model_.OnPlot(frame, at.x(), at.y()) && !model_.PointAt(frame, at.x(), at.y())) {
        const auto [hz, db] = model_.ValueAt(frame, at.x(), at.y());
        ShowNote(steps_->Add(hz, db));
        return;
    }
    // Otherwise the press may pick a point. Its index and the press position are kept so that a
    // later move can begin a drag.
    if (model_.Press(frame, at.x(), at.y()) == TChartModel::TPress::Picked) {
        pressed_ = model_.PickedPoint();
        pressedAt_ = at;
        viewport()->update();
    }
}

void ResponseChartView::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    const QPointF at = event->position();
    // As the pointer moves, as Qt Charts' hover did; a point being dragged carries the line
    // along under the pointer, and its ring shows what moves.
    SetHighlighted(!dragging_ && NearLine(model_.Line(), Axes(), Frame(), at.x(), at.y()));
    // When the model takes the drag itself (DragTo returns true), Refresh redraws the whole chart.
    if ((event->buttons() & Qt::LeftButton) && model_.DragTo(Frame(), at.x(), at.y())) {
        Refresh();
    }
    if ((event->buttons() & Qt::LeftButton) && pressed_ && steps_) {
        // A move begins only once the pointer leaves the press position, so a plain click picks
        // without a step. If BeginMove refuses, the press is dropped and kRowUnknownNote shows.
        if (!dragging_ && at != pressedAt_) {
            dragging_ = steps_->BeginMove(*pressed_);
            SetHighlighted(false);
            if (!dragging_) {
                pressed_.reset();
                ShowNote(kRowUnknownNote);
            }
        }
        if (dragging_) {
            const auto [hz, db] = model_.ValueAt(Frame(), at.x(), at.y());
            // Ctrl is passed to MoveTo with each move.
            steps_->MoveTo(hz, db, event->modifiers().testFlag(Qt::ControlModifier));
        }
    }
    UpdateReadout(at);
}

void ResponseChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        model_.EndDrag();
        pressed_.reset();
        // std::exchange clears dragging_ and tells whether a move was open. Only then is the step
        // ended and the chart settled, since PointChanged skipped Settle during the drag.
        if (std::exchange(dragging_, false)) {
            steps_->EndMove();
            Settle();
        }
    }
    QChartView::mouseReleaseEvent(event);
}

void ResponseChartView::keyPressEvent(QKeyEvent* event) {
    const std::optional<std::size_t> marked = model_.PickedPoint();
    // Keys act only with steps_ set and with a marked point or an open drag; otherwise they go to
    // QChartView.
    if (!steps_ || (!marked && !dragging_)) {
        QChartView::keyPressEvent(event);
        return;
    }
    // Shift asks Nudge for its large step.
    const bool large = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape cancels an open drag and settles back; without a drag it ends the key run and
        // clears the mark.
        if (std::exchange(dragging_, false)) {
            pressed_.reset();
            steps_->CancelMove();
            Settle();
        } else {
            steps_->EndMove();
            model_.Mark(std::nullopt);
            viewport()->update();
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrow keys do nothing during a drag; a refused nudge shows kRowUnknownNote.
        if (!dragging_ && !steps_->Nudge(*marked, event->key() == Qt::Key_Up, large)) {
            ShowNote(kRowUnknownNote);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!dragging_) {
            steps_->EndMove();
            const bool left = event->key() == Qt::Key_Left;
            // The mark moves one point and stops at either end: Left does nothing at 0, and Right
            // does nothing at Count - 1.
            if (left ? *marked > 0 : *marked + 1 < series_.Count()) {
                model_.Mark(left ? *marked - 1 : *marked + 1);
                viewport()->update();
            }
        }
        break;
    case Qt::Key_Delete:
        if (!dragging_) {
            // The mark is dropped only when the row was deleted.
            if (steps_->Delete(*marked)) {
                model_.Mark(std::nullopt);
            } else {
                ShowNote(kRowUnknownNote);
            }
            viewport()->update();
        }
        break;
    // Other keys go to QChartView without being accepted here.
    default:
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ResponseChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A double-click returns to the automatic window; the readout is recomputed because the
        // values under the pointer have changed.
        model_.Unzoom();
        Refresh();
        UpdateReadout(event->position());
    }
}

void ResponseChartView::wheelEvent(QWheelEvent* event) {
    const QPointF at = event->position();
    // Some systems turn a wheel with Shift held into a sideways one.
    const QPoint delta = event->angleDelta();
    // Uses the vertical delta, or the horizontal one when that is all a Shift-turned wheel sends.
    // A wheel the model does not use is ignored so it can reach the parent widget.
    if (!model_.Wheel(Frame(), at.x(), at.y(), delta.y() != 0 ? delta.y() : delta.x(),
                      event->modifiers().testFlag(Qt::ShiftModifier))) {
        event->ignore();
        return;
    }
    Refresh();
    UpdateReadout(at);
    event->accept();
}

bool ResponseChartView::viewportEvent(QEvent* event) {
    // Leaving the viewport drops the highlight and, if the model had a readout, repaints without
    // it.
    if (event->type() == QEvent::Leave) {
        SetHighlighted(false);
        if (model_.PointerLeft()) {
            viewport()->update();
        }
    }
    return QChartView::viewportEvent(event);
}

// Both exports hand this whole view to the ViewPicture helpers.
bool ResponseChartView::SavePng(const QString& file) {
    return SaveViewPng(*this, file);
}

bool ResponseChartView::SaveSvg(const QString& file) {
    return SaveViewSvg(*this, file, QStringLiteral("Response chart"));
}
