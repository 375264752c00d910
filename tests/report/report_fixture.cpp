/*
 * Implements the report tests' helpers: a fixed-width measurer whose line breaks can be worked out
 * by hand, in-memory data for the request form, lookups over laid-out pages and tool buttons, and
 * a reader of PDF words through pdftotext -bbox. It also implements a loopback listener that
 * stands in for the print server through CUPS_SERVER. The probe's listener thread shares only the
 * atomic connection count and stop flag with the test's thread.
 */
#include "report_fixture.h"

#include "report/reportengine.h"
#include "report/reporterror.h"

#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Characters per line are the width divided by 1.5, at least 1. The 1e-9 keeps a width such as 9
// mm from landing just below 6 characters. With 6 characters, "abc defgh" breaks into "abc" and
// "defgh", and "abcdefghij" breaks into "abcdef" and "ghij". Empty text gives no lines, while an
// empty paragraph gives one empty line.
QStringList FixedWidthMeasurer::breakLines(const ReportFont&, const QString& text, double width) const
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const qsizetype perLine = std::max<qsizetype>(1, qsizetype(width / charWidth + 1e-9));
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.size() <= perLine) {
            lines.append(paragraph);
            continue;
        }
        QString current;
        for (QString word : paragraph.split(u' ')) {
            // The joining blank exists only inside a candidate, so a blank at a wrap is dropped.
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (candidate.size() <= perLine) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines.append(current);
            // Only the rest of a word too long for a line becomes the start of the next line.
            for (; word.size() > perLine; word = word.mid(perLine))
                lines.append(word.left(perLine));
            current = word;
        }
        lines.append(current);
    }
    return lines;
}

// The order of each field list is the order of the values in appendRow.
RequestFormData::RequestFormData()
    : request(u"frxDBDataset_za"_s, {u"КодЗаявки"_s, u"НомерЗаявки"_s, u"Цех_компл"_s, u"Цех_клад"_s,
                                     u"Цех_Изг"_s, u"Причина"_s, u"Нач_компл"_s, u"Зам_нач"_s, u"Нач_ТБ"_s,
                                     u"Технолог"_s, u"Исполнитель"_s, u"Гл_метр"_s, u"Нач_ОПП"_s}),
      lines(u"frxDBDataset_sp"_s, {u"ID"_s, u"Ном_пп"_s, u"Усл_Обоз"_s, u"Наим_Обоз"_s, u"Расх/Ост"_s,
                                   u"КолЗаказ"_s, u"ДСЕ"_s, u"Поставщик"_s, u"ОриентСтоим"_s, u"Запрос"_s,
                                   u"Счет"_s, u"Срок получения"_s, u"ДатаПолучения"_s, u"НомерТребов"_s})
{
    request.appendRow({17, 245, u"5"_s, u"12"_s, u"Цех 40"_s, u"Износ оснастки, план на II квартал"_s,
                       u"Петров П.П."_s, u"Сидоров С.С."_s, u"Орлова О.О."_s, u"Кузнецов К.К."_s,
                       u"Иванов И.И."_s, u"Волков В.В."_s, u"Смирнова А.А."_s});
}

void RequestFormData::addLine(const Line& line)
{
    // Lines are numbered from 1 in the order they are added. Only the name, cost and due date
    // vary; the receipt date is left null.
    const int number = lines.rowCount() + 1;
    lines.appendRow({1000 + number, number, u"A-%1"_s.arg(number), line.name, u"10 / 3"_s, 5, u"ДСЕ-7"_s,
                     u"Сталь"_s, line.cost, u"З-1"_s, u"С-2"_s, line.due, QVariant(), u"Т-9"_s});
}

void RequestFormData::addLines(int count)
{
    for (int i = 0; i < count; ++i)
        addLine({});
}

QList<PageItem> itemsOf(const ReportPage& page, const QString& band, int row)
{
    QList<PageItem> items;
    for (const PageItem& item : page.items)
        if (item.band == band && item.row == row)
            items.append(item);
    return items;
}

QList<int> rowsOn(const ReportPage& page)
{
    QList<int> rows;
    for (const PageItem& item : page.items)
        if (item.row >= 0 && !rows.contains(item.row))
            rows.append(item.row);
    return rows;
}

QToolButton* toolButton(const QWidget* window, const QString& text)
{
    for (QToolButton* button : window->findChildren<QToolButton*>())
        if (button->text() == text || button->toolTip() == text)
            return button;
    return nullptr;
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ReportError& e) {
        return e.text();
    }
    return {};
}

// With fewer than 2 lines, addLines adds nothing, so the form always has the two special lines.
ReportDocument requestForm(int lineCount)
{
    RequestFormData data;
    data.addLine(
        {u"Фреза концевая твердосплавная для обработки пазов шириной 12 мм"_s, 12500.5, QDate(2024, 4, 1)});
    data.addLine({u"Резец проходной"_s, u"1234567.891"_s, QDate(2024, 5, 20)});
    data.addLines(lineCount - 2);
    ReportDocument document = buildReport(requestFormTemplatePath(), data.sources());
    document.title = u"Заявка № 245"_s;
    return document;
}

QStringList PdfPage::texts() const
{
    QStringList result;
    for (const PdfWord& w : words)
        result.append(w.text);
    return result;
}

const PdfWord* PdfPage::word(const QString& text) const
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QList<PdfPage> readPdf(const QString& path)
{
    // Waits without a timeout. A start or exit failure is reported through qFail with pdftotext's
    // error output, and an empty list is returned.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s});
    if (!pdftotext.waitForFinished(-1) || pdftotext.exitCode() != 0) {
        QTest::qFail(qPrintable(u"pdftotext cannot read %1: %2"_s.arg(
                         path, QString::fromUtf8(pdftotext.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    QList<PdfPage> pages;
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto number = [&](const char* name) {
            return xml.attributes().value(QLatin1StringView(name)).toDouble();
        };
        if (xml.name() == u"page") {
            pages.append({QSizeF(number("width"), number("height")), {}});
        } else if (xml.name() == u"word" && !pages.isEmpty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")),
                             QPointF(number("xMax"), number("yMax")));
            pages.last().words.append({xml.readElementText(), box});
        }
    }
    return pages;
}

PrintServerProbe::PrintServerProbe()
{
    // Port 0 lets the system choose a free loopback port, which getsockname then reads back. Any
    // failure to set up the socket aborts the process.
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 64) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("the print server probe cannot listen on the loopback");
    qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)));
    // Its own thread: whoever asks the print server blocks the test's thread until the connection is closed.
    m_listener = std::thread([this] {
        // Polling with a 20 ms timeout lets the loop see m_stop soon after the destructor sets it.
        // Each accepted connection is counted and closed at once.
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept(m_socket, nullptr, nullptr);
            if (connection >= 0) {
                ++m_connections;
                ::close(connection);
            }
        }
    });
}

PrintServerProbe::~PrintServerProbe()
{
    // The thread is stopped and joined before the socket is closed, so it never polls a closed
    // descriptor.
    m_stop = true;
    m_listener.join();
    ::close(m_socket);
    qunsetenv("CUPS_SERVER");
}
