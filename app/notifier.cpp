#include "app/notifier.h"

#include "controls/pictures.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QImage>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int CallTimeoutMs = 5000;

// The "image-data" hint (iiibiiay): the icon itself, so that it shows without an installed
// icon theme entry.
struct TNotifyImage {
    int Width = 0;
    int Height = 0;
    int RowStride = 0;
    bool HasAlpha = true;
    int BitsPerSample = 8;
    int Channels = 4;
    QByteArray Data;
};

QDBusArgument &operator<<(QDBusArgument &arg, const TNotifyImage &image)
{
    arg.beginStructure();
    arg << image.Width << image.Height << image.RowStride << image.HasAlpha << image.BitsPerSample << image.Channels
        << image.Data;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, TNotifyImage &image)
{
    arg.beginStructure();
    arg >> image.Width >> image.Height >> image.RowStride >> image.HasAlpha >> image.BitsPerSample >> image.Channels
        >> image.Data;
    arg.endStructure();
    return arg;
}

}  // namespace

Q_DECLARE_METATYPE(TNotifyImage)

// The service's signals as Qt signals: QtDBus relays a remote signal to the interface's Qt
// signal of the same name and arguments once something is connected to it.
class TNotificationsProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit TNotificationsProxy(QObject *parent)
        : QDBusAbstractInterface(Service, Path, "org.freedesktop.Notifications", QDBusConnection::sessionBus(), parent)
    {
    }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

TNotifier::TNotifier(QObject *parent) : QObject(parent)
{
    qDBusRegisterMetaType<TNotifyImage>();
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    FProxy = new TNotificationsProxy(this);
    connect(FProxy, &TNotificationsProxy::ActionInvoked, this, [this](uint id, const QString &key) {
        const auto it = FDays.constFind(id);
        if (it != FDays.constEnd() && key == QLatin1String("default"))
            emit Opened(*it);
    });
    connect(FProxy, &TNotificationsProxy::NotificationClosed, this, [this](uint id, uint) { FDays.remove(id); });
}

TNotifier::~TNotifier() = default;

bool TNotifier::Notify(const QString &summary, const QString &body, int64_t day)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked first: a call to a name nobody owns could start a service through D-Bus activation
    // and wait for it, where the tray's message is there at once.
    if (!FProxy || !bus.interface() || !bus.interface()->isServiceRegistered(Service).value())
        return false;
    const QImage icon = ProgramIconPixmap(48).toImage().convertToFormat(QImage::Format_RGBA8888);
    TNotifyImage image;
    image.Width = icon.width();
    image.Height = icon.height();
    image.RowStride = int(icon.bytesPerLine());
    image.Data = QByteArray(reinterpret_cast<const char *>(icon.constBits()), icon.sizeInBytes());
    const QVariantMap hints = {
        {QStringLiteral("desktop-entry"), QStringLiteral("tarnevik")},
        {QStringLiteral("category"), QStringLiteral("x-tarnevik.reminder")},
        {QStringLiteral("image-data"), QVariant::fromValue(image)},
    };
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    call << QStringLiteral("Tarnevik") << uint(0) << QStringLiteral("tarnevik") << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Anzeigen")} << hints << int(-1);
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    FDays.insert(reply.arguments().constFirst().toUInt(), day);
    return true;
}

#include "notifier.moc"
