/*
 * Lays a report template out over its data sources into pages of placed items. The Layouter
 * constructor compiles every band once, parsing expressions and formats and checking each source
 * and field, so a faulty template throws before any page exists. run then stacks bands down from
 * m_cursor: the title, the header kept with the first row, one data band instance per row and the
 * summary, and finally a footer on every page. layoutBand evaluates and measures one instance;
 * place puts it on the current page or a new one.
 */
#include "report/reportlayout.h"

#include "report/displayformat.h"
#include "report/reporterror.h"
#include "report/textexpression.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A template object with its text already parsed into segments and its format already read; the
// pointer reaches into the template that the Layouter holds by reference.
struct CompiledObject
{
    const ReportObject* object = nullptr;
    QList<TextSegment> segments;
    DisplayFormat format;
};

struct CompiledBand
{
    const ReportBand* band = nullptr;
    QList<CompiledObject> objects;
};

// A band evaluated and measured, its items relative to the band's top-left corner.
struct BandInstance
{
    // Starts at the band's template height and only grows, through stretched objects.
    double height = 0;
    QList<PageItem> items;
};

// The 0x1f separator keeps neighbouring names apart: source "a" with field "bc" and source "ab"
// with field "c" get different keys.
QString sumKey(const TextSegment& sum)
{
    return sum.source + u'\x1f' + sum.field + u'\x1f' + sum.band;
}

class Layouter
{
public:
    Layouter(const ReportTemplate& report, const QList<const ReportDataSource*>& sources,
             const TextMeasurer& measurer);

    ReportDocument run();

private:
    CompiledBand compile(const ReportBand& band) const;
    [[noreturn]] void fail(int line, const QString& problem) const;
    const ReportDataSource* source(const QString& name) const { return m_sources.value(name); }

    BandInstance layoutBand(const CompiledBand& band, int row, int page) const;
    QString evaluate(const CompiledObject& object, int row, int page) const;
    void addRowToSums(int row);

    void startPage();
    // m_limit is the page bottom less the bottom margin and the page footer's height, so bands
    // never run into the footer.
    double roomBelowCursor() const { return m_limit - m_cursor; }
    bool pageIsEmpty() const { return m_cursor <= m_top; }
    void place(BandInstance instance, const QString& bandName, int row);

    // Held by reference, so the template and measurer must outlive the Layouter, which
    // layoutReport keeps for a single run.
    const ReportTemplate& m_report;
    const TextMeasurer& m_measurer;
    // Keyed by name; of two sources with the same name, the one passed later wins.
    QHash<QString, const ReportDataSource*> m_sources;
    QList<CompiledBand> m_bands;
    // The last MasterData band in template order; it points into m_bands, which does not change
    // after the constructor.
    const CompiledBand* m_data = nullptr;
    QHash<QString, qint64> m_sums; // kopecks, by sumKey
    // Each distinct Sum segment of the template, collected by run; every data row adds to all of
    // them.
    QList<TextSegment> m_sumsOfDataBand;

    ReportDocument m_document;
    double m_top = 0, m_limit = 0, m_cursor = 0;
};

Layouter::Layouter(const ReportTemplate& report, const QList<const ReportDataSource*>& sources,
                   const TextMeasurer& measurer)
    : m_report(report), m_measurer(measurer)
{
    for (const ReportDataSource* s : sources)
        m_sources.insert(s->name(), s);
    for (const ReportBand& band : report.bands)
        m_bands.append(compile(band));
    for (const CompiledBand& band : std::as_const(m_bands))
        if (band.band->kind == BandKind::MasterData)
            m_data = &band;
}

void Layouter::fail(int line, const QString& problem) const
{
    throw ReportError(u"Шаблон отчёта «%1», строка %2: %3"_s.arg(m_report.origin).arg(line).arg(problem));
}

CompiledBand Layouter::compile(const ReportBand& band) const
{
    if (band.kind == BandKind::MasterData && !source(band.dataSource))
        fail(band.line, u"источник данных «%1» не передан в отчёт"_s.arg(band.dataSource));
    CompiledBand compiled{&band, {}};
    for (const ReportObject& object : band.objects) {
        CompiledObject c{&object, {}, {}};
        // Parse errors are caught only to rethrow them with the object's line.
        try {
            c.segments = parseTextExpression(object.text);
            c.format = DisplayFormat::parse(object.format);
        } catch (const ReportError& e) {
            fail(object.line, e.text());
        }
        for (const TextSegment& segment : std::as_const(c.segments)) {
            if (segment.kind != TextSegment::Kind::Field && segment.kind != TextSegment::Kind::Sum)
                continue;
            const ReportDataSource* s = source(segment.source);
            if (!s)
                fail(object.line, u"источник данных «%1» не передан в отчёт"_s.arg(segment.source));
            if (!s->fieldNames().contains(segment.field))
                fail(object.line,
                     u"в источнике данных «%1» нет поля «%2»"_s.arg(segment.source, segment.field));
            if (segment.kind == TextSegment::Kind::Sum) {
                // A sum needs the template's data band to carry the sum's band name and to read
                // the same source, since only that band's rows are added up.
                const ReportBand* data = m_report.band(BandKind::MasterData);
                if (!data || data->name != segment.band || data->dataSource != segment.source)
                    fail(object.line, u"сумма по «%1» требует полосы данных «%2» над источником «%3»"_s.arg(
                                          segment.field, segment.band, segment.source));
            }
        }
        compiled.objects.append(c);
    }
    return compiled;
}

QString Layouter::evaluate(const CompiledObject& object, int row, int page) const
{
    QString text;
    for (const TextSegment& segment : object.segments) {
        switch (segment.kind) {
        case TextSegment::Kind::Literal:
            text += segment.literal;
            break;
        case TextSegment::Kind::PageNumber:
            text += QString::number(page);
            break;
        case TextSegment::Kind::Sum:
            // A sum that no row has added to yet is 0 kopecks.
            text += object.format.applyToCents(m_sums.value(sumKey(segment)));
            break;
        case TextSegment::Kind::Field: {
            const ReportDataSource* s = source(segment.source);
            // Only a field of the data band's source, in a band laid out for a row, follows that
            // row; a title or summary that reads the same source shows its first row.
            const bool repeated = row >= 0 && m_data && m_data->band->dataSource == segment.source;
            const int sourceRow = repeated ? row : 0;
            if (sourceRow < s->rowCount())
                text += object.format.apply(s->value(sourceRow, segment.field));
            break;
        }
        }
    }
    return text;
}

// Works in two passes. The first evaluates and measures every object and grows the band for
// stretched ones; the second builds items from the final height, so an object stretched to the row
// reaches the bottom its neighbours pushed down. Item rectangles are relative to the band's
// top-left corner.
BandInstance Layouter::layoutBand(const CompiledBand& band, int row, int page) const
{
    struct Measured
    {
        QStringList lines;
        double x, width, neededHeight;
    };
    QList<Measured> measured;
    BandInstance instance;
    instance.height = band.band->height;
    for (const CompiledObject& c : band.objects) {
        const ReportObject& o = *c.object;
        const QString text = evaluate(c, row, page);
        Measured m{{}, o.x, o.width, 0};
        // An auto-width object takes its width from its widest line plus padding on both sides:
        // right-aligned at x 10 with width 30 and a 20 mm text, it moves to x 20 and keeps its
        // right edge at 40.
        if (o.autoWidth) {
            m.lines = text.isEmpty() ? QStringList() : text.split(u'\n');
            double widest = 0;
            for (const QString& line : std::as_const(m.lines))
                widest = std::max(widest, m_measurer.advance(o.font, line));
            m.width = widest + 2 * o.paddingX;
            // The edge that the alignment holds stays where the author put it.
            if (o.hAlign == HAlign::Right)
                m.x = o.x + o.width - m.width;
            else if (o.hAlign == HAlign::Center)
                m.x = o.x + (o.width - m.width) / 2;
        } else if (o.wordWrap && !text.contains(u'\n') && m_measurer.advance(o.font, text) <= o.width) {
            // A one-line text that fits the object's full width may use its padding: breaking it for
            // the sake of a fraction of a millimetre would cut its last word off in a box of fixed
            // height ("Заявка №" in 18 mm, bold).
            m.lines = text.isEmpty() ? QStringList() : QStringList{text};
        } else if (o.wordWrap) {
            m.lines = m_measurer.breakLines(o.font, text, o.width - 2 * o.paddingX);
        } else {
            // Without wrapping, only the text's own line breaks split it, and a long line stays
            // whole.
            m.lines = text.isEmpty() ? QStringList() : text.split(u'\n');
        }
        // Three lines of 5 mm with 1 mm vertical padding need 2 + 15 = 17 mm.
        m.neededHeight = 2 * o.paddingY + m.lines.size() * m_measurer.lineHeight(o.font);
        // A page footer keeps its template height, since run reserved exactly that much at the
        // page bottom.
        if (o.stretch != Stretch::None && band.band->kind != BandKind::PageFooter)
            instance.height = std::max(instance.height, o.y + m.neededHeight);
        measured.append(m);
    }

    for (qsizetype i = 0; i < band.objects.size(); ++i) {
        const ReportObject& o = *band.objects.at(i).object;
        const Measured& m = measured.at(i);
        double height = o.height;
        // Row stretches to the band's final bottom; Grow stretches only to its own text and never
        // below its template height.
        if (o.stretch == Stretch::Row)
            height = instance.height - o.y;
        else if (o.stretch == Stretch::Grow)
            height = std::max(o.height, m.neededHeight);

        PageItem item;
        item.rect = QRectF(m.x, o.y, m.width, height);
        item.frame = o.frame;
        item.frameWidth = o.frameWidth;
        item.font = o.font;
        item.band = band.band->name;
        item.row = row;

        const double lineHeight = m_measurer.lineHeight(o.font);
        const double ascent = m_measurer.ascent(o.font);
        const double room = height - 2 * o.paddingY;
        // Text taller than the room leaves no slack, so it starts at the top padding whatever its
        // alignment.
        const double slack = std::max(0.0, room - m.lines.size() * lineHeight);
        const double offset = o.vAlign == VAlign::Top ? 0 : o.vAlign == VAlign::Center ? slack / 2 : slack;
        for (qsizetype n = 0; n < m.lines.size(); ++n) {
            // The first line always shows even when it does not fit; later lines stop, with 0.01
            // mm allowed for rounding.
            const double top = o.paddingY + offset + n * lineHeight;
            // A line that would stand below the object's bottom is not shown, as a fixed cell clips.
            if (n > 0 && top + lineHeight > height + 0.01)
                break;
            const QString& text = m.lines.at(n);
            const double advance = m_measurer.advance(o.font, text);
            double x = o.paddingX;
            if (o.hAlign == HAlign::Right)
                x = m.width - o.paddingX - advance;
            else if (o.hAlign == HAlign::Center)
                x = (m.width - advance) / 2;
            item.lines.append({text, x, top + ascent});
        }
        instance.items.append(item);
    }
    return instance;
}

// Adds one data row to every sum, read at 2 decimals: "12,5" adds 1250 kopecks, a null or blank
// value adds 0, and any other text that is no number throws.
void Layouter::addRowToSums(int row)
{
    const ReportDataSource* s = source(m_data->band->dataSource);
    for (const TextSegment& sum : std::as_const(m_sumsOfDataBand)) {
        const QVariant value = s->value(row, sum.field);
        const std::optional<qint64> cents = toScaledInteger(value, 2);
        if (!cents && !value.isNull() && !value.toString().trimmed().isEmpty())
            throw ReportError(u"Отчёт «%1»: значение «%2» поля «%3» источника «%4» не число"_s.arg(
                m_report.origin, value.toString(), sum.field, sum.source));
        m_sums[sumKey(sum)] += cents.value_or(0);
    }
}

void Layouter::startPage()
{
    m_document.pages.append(ReportPage{int(m_document.pages.size()) + 1, {}});
    m_cursor = m_top;
}

void Layouter::place(BandInstance instance, const QString& bandName, int row)
{
    const double room = m_limit - m_top;
    // A band moves to a new page only when the current page already holds something, so on an
    // empty page even a band that is too tall stays.
    if (instance.height > roomBelowCursor() && !pageIsEmpty())
        startPage();
    if (instance.height > room) {
        // Taller than any page: cut it rather than page forever.
        instance.height = room;
        for (PageItem& item : instance.items) {
            // Item rectangles are still band-relative here, so clamping them to room cuts them at
            // the page limit; lines whose baseline falls below the cut height are dropped.
            item.rect.setBottom(std::min(item.rect.bottom(), room));
            item.lines.erase(
                std::remove_if(item.lines.begin(), item.lines.end(),
                               [&](const TextLine& l) { return l.baseline > item.rect.height(); }),
                item.lines.end());
        }
        m_document.warnings.append(row >= 0
                                       ? u"Строка %1 полосы %2 не поместилась на страницу и обрезана"_s.arg(
                                             QString::number(row + 1), bandName)
                                       : u"Полоса %1 не поместилась на страницу и обрезана"_s.arg(bandName));
    }
    ReportPage& page = m_document.pages.last();
    for (PageItem item : std::as_const(instance.items)) {
        // From band-relative to page coordinates: the left margin across and the cursor down.
        item.rect.translate(m_report.page.marginLeft, m_cursor);
        page.items.append(item);
    }
    m_cursor += instance.height;
}

ReportDocument Layouter::run()
{
    const PageSetup& setup = m_report.page;
    m_document.page = setup;
    m_top = setup.marginTop;
    const ReportBand* footer = m_report.band(BandKind::PageFooter);
    // With a 297 mm page, a 10 mm bottom margin and a 15 mm footer, bands end at 272 mm.
    m_limit = setup.height - setup.marginBottom - (footer ? footer->height : 0);

    auto compiled = [this](BandKind kind) -> const CompiledBand* {
        for (const CompiledBand& band : std::as_const(m_bands))
            if (band.band->kind == kind)
                return &band;
        return nullptr;
    };

    startPage();
    if (const CompiledBand* title = compiled(BandKind::ReportTitle))
        place(layoutBand(*title, -1, 1), title->band->name, -1);

    // Without a data band there are no rows, so neither the header nor any data row prints.
    const int rows = m_data ? source(m_data->band->dataSource)->rowCount() : 0;
    if (m_data) {
        for (const CompiledBand& band : std::as_const(m_bands))
            for (const CompiledObject& object : band.objects)
                for (const TextSegment& segment : object.segments)
                    if (segment.kind == TextSegment::Kind::Sum && !m_sumsOfDataBand.contains(segment))
                        m_sumsOfDataBand.append(segment);
    }

    // The header prints right before the first table row: a table without rows has no header.
    const CompiledBand* header = rows > 0 ? compiled(BandKind::MasterHeader) : nullptr;
    if (header) {
        BandInstance instance = layoutBand(*header, -1, m_document.pages.last().number);
        // The first row is measured only for its height, so the header never stands alone at a
        // page bottom: with a 10 mm header, an 8 mm row and 15 mm left, both go to a new page.
        const double firstRow = layoutBand(*m_data, 0, 0).height;
        if (instance.height + firstRow > roomBelowCursor() && !pageIsEmpty()) {
            startPage();
            // Laid out again so that a page number in the header shows the new page.
            instance = layoutBand(*header, -1, m_document.pages.last().number);
        }
        place(instance, header->band->name, -1);
    }

    for (int row = 0; row < rows; ++row) {
        // The page number is known only once the row has found its page; a row that moves is laid out anew.
        const int page = m_document.pages.last().number;
        BandInstance instance = layoutBand(*m_data, row, page);
        if (instance.height > roomBelowCursor() && !pageIsEmpty()) {
            startPage();
            // Laid out again on its new page, since a page number in the row may change its text
            // and so its height.
            instance = layoutBand(*m_data, row, page + 1);
        }
        place(instance, m_data->band->name, row);
        // Sums grow after the row is placed, so a sum shown in the data band counts the rows above
        // it but not its own.
        addRowToSums(row);
    }

    if (const CompiledBand* summary = compiled(BandKind::ReportSummary)) {
        BandInstance instance = layoutBand(*summary, -1, m_document.pages.last().number);
        if (instance.height > roomBelowCursor() && !pageIsEmpty()) {
            startPage();
            instance = layoutBand(*summary, -1, m_document.pages.last().number);
        }
        place(instance, summary->band->name, -1);
    }

    if (const CompiledBand* pageFooter = compiled(BandKind::PageFooter)) {
        for (ReportPage& page : m_document.pages) {
            // Each page gets its own footer, laid out with that page's number and placed at
            // m_limit, which left exactly the footer's height free.
            const BandInstance instance = layoutBand(*pageFooter, -1, page.number);
            for (PageItem item : instance.items) {
                item.rect.translate(setup.marginLeft, m_limit);
                page.items.append(item);
            }
        }
    }
    return m_document;
}

} // namespace

ReportDocument layoutReport(const ReportTemplate& report, const QList<const ReportDataSource*>& sources,
                            const TextMeasurer& measurer)
{
    // A template that fails to compile throws from the constructor, before any page is built.
    return Layouter(report, sources, measurer).run();
}
