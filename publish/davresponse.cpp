/*
 * Reads a PROPFIND answer as a stream and turns its response elements into entries. Properties are
 * collected per propstat and reach the entry only when that propstat closes with status 200, since
 * the status may follow the properties it speaks for.
 */
#include "publish/davresponse.h"

#include <QXmlStreamReader>

namespace {

const QString DavNs = QStringLiteral("DAV:");
const QString CalDavNs = QStringLiteral("urn:ietf:params:xml:ns:caldav");

}  // namespace

// Entries are appended as they are read, and some may already be there when the result is false,
// so they count only with true.
bool ParseMultiStatus(const QByteArray &body, const QUrl &base, QVector<TDavEntry> &entries)
{
    QXmlStreamReader xml(body);
    TDavEntry entry;
    bool inResponse = false;
    bool okPropstat = false;
    TDavEntry props;
    bool sawMultistatus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto ns = xml.namespaceUri();
            const auto name = xml.name();
            if (ns == DavNs && name == u"multistatus") {
                sawMultistatus = true;
            } else if (ns == DavNs && name == u"response") {
                inResponse = true;
                entry = TDavEntry();
            } else if (!inResponse) {
                continue;
            } else if (ns == DavNs && name == u"href") {
                // An href may be a full address or a path; against a collection at /cal/, both
                // "/cal/a%20b.ics" and "a%20b.ics" give "/cal/a b.ics".
                entry.Path = base.resolved(QUrl(xml.readElementText().trimmed())).path(QUrl::FullyDecoded);
            } else if (ns == DavNs && name == u"propstat") {
                props = TDavEntry();
                okPropstat = false;
            } else if (ns == DavNs && name == u"status") {
                // "HTTP/1.1 200 OK" splits into three parts with the code second; a 404 leaves
                // okPropstat false and the collected properties unused.
                const QStringList parts = xml.readElementText().split(u' ', Qt::SkipEmptyParts);
                okPropstat = parts.size() > 1 && parts[1] == u"200";
            } else if (ns == DavNs && name == u"getetag") {
                props.ETag = xml.readElementText().trimmed().toUtf8();
            } else if (ns == DavNs && name == u"displayname") {
                props.DisplayName = xml.readElementText().trimmed();
            } else if (ns == CalDavNs && name == u"calendar") {
                props.Calendar = true;
            }
        } else if (xml.isEndElement()) {
            const auto ns = xml.namespaceUri();
            const auto name = xml.name();
            if (ns == DavNs && name == u"propstat" && okPropstat) {
                entry.Found = true;
                entry.ETag = props.ETag;
                entry.DisplayName = props.DisplayName;
                entry.Calendar = props.Calendar;
            } else if (ns == DavNs && name == u"response" && inResponse) {
                inResponse = false;
                if (!entry.Path.isEmpty())
                    entries.push_back(entry);
            }
        }
    }
    // A body cut off in the middle is an XML error too, so it does not pass as a short list.
    return sawMultistatus && !xml.hasError();
}

