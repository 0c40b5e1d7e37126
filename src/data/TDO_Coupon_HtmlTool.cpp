/*
 * Builds HTML receipt pages for products paid with a coupon. Template assembles a page line by
 * line with {{NAME}} placeholders; the constructor builds the create-event and upload templates
 * once, and the ReceiptFor_ methods escape each value and hand the set to Fill, which replaces the
 * placeholders. For uploads shown without payment, WithoutPaymentLines first strips the
 * transaction, date and method rows from the template. Header images are embedded inline as base64
 * SVG data URLs. Templates are joined with CRLF, and WithoutPaymentLines splits on exactly that.
 */
#include "TDO_Coupon_HtmlTool.h"

#include "TavixDeployment.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The translation context of this file's texts.
struct TDO_Coupon_HtmlToolText {
    Q_DECLARE_TR_FUNCTIONS(TDO_Coupon_HtmlTool)
};

// Embeds an SVG as a base64 data URL so the receipt carries its images inline; the SVG text is
// taken as bytes and encoded unchanged.
QString SvgDataUrl(const char *ASvg) {
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(QByteArray(ASvg).toBase64());
}

// Header band: slanted light stripes on transparency, so the cell's near-black shows through.
const char *const KBandSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='252' height='156' viewBox='0 0 252 156'>"
    "<path d='M60 156 L168 0 L190 0 L82 156 Z' fill='#38bdf8' fill-opacity='0.14'/>"
    "<path d='M120 156 L228 0 L252 0 L252 24 L160 156 Z' fill='#38bdf8' fill-opacity='0.32'/>"
    "<path d='M178 156 L252 48 L252 156 Z' fill='#6366f1' fill-opacity='0.5'/>"
    "</svg>";
// Draws the same stripes as KBandSvg, mirrored horizontally by the transform so the right band
// faces the left one.
const char *const KBandRightSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='252' height='156' viewBox='0 0 252 156'>"
    "<g transform='translate(252 0) scale(-1 1)'>"
    "<path d='M60 156 L168 0 L190 0 L82 156 Z' fill='#38bdf8' fill-opacity='0.14'/>"
    "<path d='M120 156 L228 0 L252 0 L252 24 L160 156 Z' fill='#38bdf8' fill-opacity='0.32'/>"
    "<path d='M178 156 L252 48 L252 156 Z' fill='#6366f1' fill-opacity='0.5'/>"
    "</g></svg>";
// Round brand badge with a check mark.
const char *const KBadgeSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='96' height='156' viewBox='0 0 96 156'>"
    "<defs><linearGradient id='b' x1='0' y1='0' x2='1' y2='1'>"
    "<stop offset='0' stop-color='#38bdf8'/><stop offset='1' stop-color='#6366f1'/></linearGradient></defs>"
    "<circle cx='48' cy='78' r='40' fill='url(#b)'/>"
    "<circle cx='48' cy='78' r='33' fill='none' stroke='#ffffff' stroke-opacity='0.6' stroke-width='2'/>"
    "<path d='M32 79 L43 90 L64 67' fill='none' stroke='#ffffff' stroke-width='6' stroke-linecap='round' "
    "stroke-linejoin='round'/>"
    "</svg>";

} // namespace

// Both templates are built once, with evaluation mode off, and every receipt call reuses them.
TDO_Coupon_HtmlTool::TDO_Coupon_HtmlTool()
    : FTemplate_CreateEvent(Template(TProductID::pidCreateEvent, false)),
      FTemplate_UploadFile(Template(TProductID::pidUploadFile, false)) {}

// Each SL entry becomes exactly one CRLF-ended line, and each placeholder row is a single entry;
// WithoutPaymentLines relies on this when it removes lines by index.
QString TDO_Coupon_HtmlTool::Template(TProductID AProductID, bool AEvalMode) {
    QStringList SL;
    const QString savedFrom = QString::fromUtf8(TavixDeployment::receipt_saved_from_url);
    // Escaped once here because the address is placed both in an href attribute and as link text.
    const QString forum = QString::fromUtf8(TavixDeployment::support_forum_address).toHtmlEscaped();

    SL << QStringLiteral("<!DOCTYPE html>");
    // The first arg fills %1 with the address length zero-padded to four digits, and the second
    // fills %2 with the address. For a 23-character address the line holds "(0023)" followed by
    // the address.
    SL << QStringLiteral("<!-- saved from url=(%1)%2 -->")
              .arg(savedFrom.size(), 4, 10, QLatin1Char('0'))
              .arg(savedFrom);
    SL << QStringLiteral("<html lang=\"en\"><head>");
    SL << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">");
    SL << QStringLiteral("<title>Your Quenmark receipt</title>");
    SL << QStringLiteral("<meta name=\"viewport\" content=\"width=device-width\">");
    SL << QStringLiteral("<meta name=\"robots\" content=\"noindex, nofollow\">");
    SL << QStringLiteral("<style type=\"text/css\">");
    SL << QStringLiteral("body { margin: 0; padding: 0; background-color: #f1f5f9; }");
    SL << QStringLiteral("body, td { font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, "
                         "\"Helvetica Neue\", Ubuntu, Arial, sans-serif; font-size: 15px; line-height: 24px; "
                         "color: #414552; }");
    SL << QStringLiteral(".wrapper { width: 600px; margin: 0 auto; }");
    SL << QStringLiteral(
        ".card { background-color: #ffffff; border-radius: 12px; overflow: hidden; "
        "box-shadow: 0 7px 14px 0 rgba(50, 50, 93, 0.10), 0 3px 6px 0 rgba(0, 0, 0, 0.07); }");
    SL << QStringLiteral(
        ".header td { background-color: #0d0d0d; height: 156px; padding: 0; line-height: 0; }");
    SL << QStringLiteral(".header img { display: block; border: 0; }");
    SL << QStringLiteral(".section { background-color: #ffffff; }");
    SL << QStringLiteral(".content { width: 472px; margin: 0 auto; }");
    SL << QStringLiteral(".title { text-align: center; font-size: 24px; line-height: 32px; font-weight: 600; "
                         "color: #1a1f36; padding: 32px 0 8px 0; }");
    SL << QStringLiteral(
        ".subtitle { text-align: center; font-size: 15px; color: #697386; padding: 0 0 24px 0; "
        "word-break: break-all; }");
    SL << QStringLiteral(".heading { font-size: 11px; line-height: 16px; font-weight: bold; "
                         "text-transform: uppercase; letter-spacing: 0.5px; color: #8792a2; }");
    SL << QStringLiteral(".col { width: 50%; vertical-align: top; padding: 0 0 20px 0; }");
    SL << QStringLiteral(".caption { padding: 12px 0 8px 0; }");
    SL << QStringLiteral(".summary { background-color: #f6f9fc; border-radius: 8px; }");
    SL << QStringLiteral(".item { padding: 16px 20px; color: #1a1f36; word-break: break-word; }");
    SL << QStringLiteral("hr { width: 78%; border: 0; border-top: 1px solid #e6ebf1; margin: 28px auto; }");
    SL << QStringLiteral(
        ".footnote { font-size: 13px; line-height: 20px; color: #8792a2; padding: 0 0 32px 0; }");
    SL << QStringLiteral(".footnote a { color: #635bff; text-decoration: none; }");
    SL << QStringLiteral("</style>");
    SL << QStringLiteral("</head>");
    SL << QStringLiteral("<body style=\"background-color:#f1f5f9;\">");
    SL << QStringLiteral(
        "<table class=\"wrapper\" width=\"600\" align=\"center\" border=\"0\" cellpadding=\"0\" "
        "cellspacing=\"0\" style=\"margin: 32px auto;\"><tr><td class=\"card\">");
    SL << QStringLiteral("<table width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
    SL << QStringLiteral("<tr class=\"header\">");
    // The three header cells are 252 + 96 + 252 = 600 pixels, the width of the card table.
    SL << QStringLiteral(
              "<td width=\"252\" height=\"156\"><img src=\"%1\" width=\"252\" height=\"156\" alt=\"\"></td>")
              .arg(SvgDataUrl(KBandSvg));
    SL << QStringLiteral("<td width=\"96\" height=\"156\"><img src=\"%1\" width=\"96\" height=\"156\" "
                         "alt=\"Quenmark\"></td>")
              .arg(SvgDataUrl(KBadgeSvg));
    SL << QStringLiteral(
              "<td width=\"252\" height=\"156\"><img src=\"%1\" width=\"252\" height=\"156\" alt=\"\"></td>")
              .arg(SvgDataUrl(KBandRightSvg));
    SL << QStringLiteral("</tr>");
    SL << QStringLiteral("</table>");
    SL << QStringLiteral(
        "<table class=\"section\" width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
    SL << QStringLiteral("<tr><td class=\"title\">%1</td></tr>")
              .arg(TDO_Coupon_HtmlToolText::tr("Receipt from Quenmark"));
    // The transaction row is a whole table row on one entry, so WithoutPaymentLines can drop it
    // without breaking the table.
    SL << QStringLiteral("<tr><td class=\"subtitle\">{{TRANSACTION_ID}}</td></tr>");
    SL << QStringLiteral("</table>");
    // This opening line, the date cell, the method cell and the closing "</tr></table>" are four
    // consecutive entries; WithoutPaymentLines removes them as one block.
    SL << QStringLiteral("<table class=\"section content\" width=\"472\" align=\"center\" border=\"0\" "
                         "cellpadding=\"0\" cellspacing=\"0\"><tr>");
    SL << QStringLiteral("<td class=\"col\"><span class=\"heading\">%1</span><br>{{PAYMENT_DATE}}</td>")
              .arg(TDO_Coupon_HtmlToolText::tr("Date Time"));
    SL << QStringLiteral("<td class=\"col\"><span class=\"heading\">%1</span><br>{{PAYMENT_METHOD}}</td>")
              .arg(TDO_Coupon_HtmlToolText::tr("Payment Method"));
    SL << QStringLiteral("</tr></table>");
    SL << QStringLiteral("<table class=\"section content\" width=\"472\" align=\"center\" border=\"0\" "
                         "cellpadding=\"0\" cellspacing=\"0\">");
    SL << QStringLiteral("<tr><td class=\"heading caption\">%1</td></tr>")
              .arg(TDO_Coupon_HtmlToolText::tr("Summary"));
    SL << QStringLiteral("</table>");
    SL << QStringLiteral("<table class=\"summary content\" width=\"472\" align=\"center\" border=\"0\" "
                         "cellpadding=\"0\" cellspacing=\"0\" style=\"background-color:#f6f9fc;\">");
    SL << QStringLiteral("<!-- item -->");
    SL << QStringLiteral("<tr><td class=\"item\">");
    SL << QStringLiteral("{{DESCRIPTION}}");
    SL << QStringLiteral("<br>Event Name: {{EVENT_NAME}}");
    SL << QStringLiteral("<br>Event Code: {{EVENT_CODE}}");
    // Only the create-event and upload products get extra lines; any other product ID gets just
    // the description, event name and code. The spaces that pad the labels collapse to one when
    // the page is rendered.
    if (AProductID == TProductID::pidCreateEvent) {
        SL << QStringLiteral("<br>Password:          {{PASSWORD}}");
        SL << QStringLiteral("<br>Accommodation PIN: {{ACCOMMODATION_PIN}}");
    } else if (AProductID == TProductID::pidUploadFile) {
        SL << QStringLiteral("<br>Exam ID:    {{EXAMINEE_ID}}");
        SL << QStringLiteral("<br>File:       {{FILE_INFO}}");
        SL << QStringLiteral("<br>Received:   {{UPLOADED}}");
    }
    // An empty entry, so the template holds a blank line here.
    SL << QString();
    // The constructor always passes false, so its stored templates never contain this line.
    if (AEvalMode)
        SL << QStringLiteral("<br>EVALUATION MODE UPLOAD");
    SL << QStringLiteral("</td></tr>");
    SL << QStringLiteral("<!-- /item -->");
    SL << QStringLiteral("</table>");
    SL << QStringLiteral(
        "<table class=\"section\" width=\"600\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">"
        "<tr><td><hr></td></tr></table>");
    SL << QStringLiteral("<table class=\"section content\" width=\"472\" align=\"center\" border=\"0\" "
                         "cellpadding=\"0\" cellspacing=\"0\">");
    // The multi-argument arg fills every %2, so the escaped forum address becomes both the link
    // target and its visible text.
    SL << QStringLiteral("<tr><td class=\"footnote\">%1<a href=\"%2\" target=\"_blank\" "
                         "rel=\"noopener\">%2</a></td></tr>")
              .arg(TDO_Coupon_HtmlToolText::tr("If you have any questions, visit our support forum at "),
                   forum);
    SL << QStringLiteral("</table>");
    SL << QStringLiteral("</td></tr></table>");
    SL << QStringLiteral("</body></html>");

    // Every line, the last one too, ends in CRLF.
    QString result;
    for (const QString &line : SL)
        result += line + QStringLiteral("\r\n");
    return result;
}

// Only the first ";" splits the token: "ab;cd;ef" becomes "ab<br>cd;ef", with each part escaped.
QString TDO_Coupon_HtmlTool::TransactionHtml(const QString &ATransToken) {
    // Split on the raw ";" before escaping: escaping itself produces ";" (as in "&amp;").
    const qsizetype p = ATransToken.indexOf(u';');
    if (p < 0)
        return ATransToken.toHtmlEscaped();
    return ATransToken.left(p).toHtmlEscaped() + QStringLiteral("<br>") +
           ATransToken.mid(p + 1).toHtmlEscaped();
}

// Copies the text between matches and swaps in each known value. Values go in verbatim, so callers
// escape them first. Unknown names keep their placeholder: with only X given as "1", "A {{X}} B
// {{Y}}" becomes "A 1 B {{Y}}".
QString TDO_Coupon_HtmlTool::Fill(const QString &ATemplate, const QHash<QString, QString> &AValues) {
    // Static, so the pattern is compiled once; names may hold only letters and underscores.
    static const QRegularExpression KPlaceholder(QStringLiteral("\\{\\{([A-Za-z_]+)\\}\\}"));
    QString out;
    out.reserve(ATemplate.size() + 512);
    qsizetype last = 0;
    for (auto it = KPlaceholder.globalMatch(ATemplate); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The captured name is upper-cased, so "{{event_name}}" also matches the EVENT_NAME key.
        const auto v = AValues.constFind(m.captured(1).toUpper());
        // Skipping leaves last unchanged, so the unmatched placeholder is copied along with the
        // next span.
        if (v == AValues.constEnd())
            continue;
        out += QStringView(ATemplate).mid(last, m.capturedStart() - last);
        out += v.value();
        last = m.capturedEnd();
    }
    // Appends whatever follows the last replaced placeholder, or the whole template when nothing
    // was replaced.
    out += QStringView(ATemplate).mid(last);
    return out;
}

// Every value is HTML-escaped before Fill, and TransactionHtml puts the transaction token on two
// lines. The result is a one-element list holding the whole page.
QStringList TDO_Coupon_HtmlTool::ReceiptFor_CreateEvent(const QString &ATransToken,
                                                        const QString &ACreatedUTC, const QString &AEventName,
                                                        const QString &AEventCode, const QString &APassword,
                                                        const QString &AAccommPIN) const {
    const QHash<QString, QString> values{
        {QStringLiteral("PAYMENT_DATE"), ACreatedUTC.toHtmlEscaped()},
        {QStringLiteral("TRANSACTION_ID"), TransactionHtml(ATransToken)},
        {QStringLiteral("PAYMENT_METHOD"), TDO_Coupon_HtmlToolText::tr("Coupon").toHtmlEscaped()},
        {QStringLiteral("DESCRIPTION"),
         ProductID_DefaultDescription(TProductID::pidCreateEvent).toHtmlEscaped()},
        {QStringLiteral("EVENT_NAME"), AEventName.toHtmlEscaped()},
        {QStringLiteral("EVENT_CODE"), AEventCode.toHtmlEscaped()},
        {QStringLiteral("PASSWORD"), APassword.toHtmlEscaped()},
        {QStringLiteral("ACCOMMODATION_PIN"), AAccommPIN.toHtmlEscaped()},
    };
    return {Fill(FTemplate_CreateEvent, values)};
}

QStringList TDO_Coupon_HtmlTool::ReceiptFor_UploadFile(const QString &ATransToken, const QString &ACreatedUTC,
                                                       const QString &AEventName, const QString &AEventCode,
                                                       const QString &AExamineeID, const QString &AFileInfo,
                                                       const QString &AUploaded,
                                                       const QList<std::pair<QString, QString>> &AExtraRows,
                                                       bool AWithPayment) const {
    // Extra rows are appended to the Received value, each on a new <br> line as "label: value"
    // with both sides escaped. An empty list leaves only the escaped AUploaded.
    QString uploaded = AUploaded.toHtmlEscaped();
    for (const auto &[label, value] : AExtraRows)
        uploaded +=
            QStringLiteral("\r\n<br>") + label.toHtmlEscaped() + QStringLiteral(": ") + value.toHtmlEscaped();
    const QHash<QString, QString> values{
        {QStringLiteral("PAYMENT_DATE"), ACreatedUTC.toHtmlEscaped()},
        {QStringLiteral("TRANSACTION_ID"), TransactionHtml(ATransToken)},
        {QStringLiteral("PAYMENT_METHOD"), TDO_Coupon_HtmlToolText::tr("Coupon").toHtmlEscaped()},
        {QStringLiteral("DESCRIPTION"),
         ProductID_DefaultDescription(TProductID::pidUploadFile).toHtmlEscaped()},
        {QStringLiteral("EVENT_NAME"), AEventName.toHtmlEscaped()},
        {QStringLiteral("EVENT_CODE"), AEventCode.toHtmlEscaped()},
        {QStringLiteral("EXAMINEE_ID"), AExamineeID.toHtmlEscaped()},
        {QStringLiteral("FILE_INFO"), AFileInfo.toHtmlEscaped()},
        {QStringLiteral("UPLOADED"), uploaded},
    };
    // Without payment, the transaction, date and method rows are cut from the template before
    // filling, so those three values are never placed.
    return {Fill(AWithPayment ? FTemplate_UploadFile : WithoutPaymentLines(FTemplate_UploadFile), values)};
}

// Works on the CRLF lines that Template produced; a template joined any other way would come back
// as a single line.
QString TDO_Coupon_HtmlTool::WithoutPaymentLines(const QString &ATemplate) {
    QStringList lines = ATemplate.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QStringLiteral("{{TRANSACTION_ID}}"))) {
            // The post-decrement makes the loop revisit index i, which now holds the following
            // line.
            lines.removeAt(i--);
        } else if (lines.at(i).contains(QStringLiteral("{{PAYMENT_DATE}}")) && i > 0 &&
                   i + 2 < lines.size() && lines.at(i + 1).contains(QStringLiteral("{{PAYMENT_METHOD}}"))) {
            // The table that holds the two: its opening line, both cells and its closing line.
            lines.remove(i - 1, 4);
            // Lines i-1 to i+2 are removed, and then the loop's ++i lands on i-1, which is now the
            // first line after the removed table. Example: with the table at indices 10 to 13 and
            // i = 11, those four go and the next check is at index 10.
            i -= 2;
        }
    }
    // Rejoined with CRLF, so the result fills exactly like the full template.
    return lines.join(QStringLiteral("\r\n"));
}
