#include "map/TileLoader.h"

#include "platform/DebugLog.h"

#include <QAbstractNetworkCache>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <utility>

namespace {

// A null image when the bytes are not one; otherwise in the format the layer paints fastest.
QImage decodeTile(const QByteArray& bytes) {
  const QImage image = QImage::fromData(bytes);
  if (image.isNull()) return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

}  // namespace

// One tile on its way: the reply in flight, or the wait before the next try.
class TileRequest : public QObject {
 public:
  TileRequest(TileLoader& loader, const TileId& id)
      : m_loader(loader), m_id(id), m_url(loader.m_source.urlFor(id)) {}
  ~TileRequest() override {
    if (m_reply) {
      m_reply->disconnect(this);
      m_reply->abort();
      m_reply->deleteLater();
    }
  }

  void send() {
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_loader.m_source.userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(TileLoader::kMaxRedirects);
    m_reply = m_loader.m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &TileRequest::onFinished);
    // An oversized answer is caught by its announced length or by the bytes waiting, before it
    // is held whole.
    const qint64 limit = m_loader.m_source.maxTileBytes;
    const auto checkSize = [this, limit] {
      const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
      if (announced > limit || m_reply->bytesAvailable() > limit) abortWith(tooLarge());
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, checkSize);
    connect(m_reply, &QNetworkReply::readyRead, this, checkSize);
    // The client sends only a few requests to one host at a time and queues the rest; the
    // deadline starts when this one leaves the queue, so a slow server delays tiles, not fails
    // them.
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this, &TileRequest::startDeadline);
    connect(m_reply, &QNetworkReply::requestSent, this, &TileRequest::startDeadline);
  }

 private:
  // The client's own transfer timeout restarts with every byte, so a server that trickles never
  // trips it; this bounds the whole transfer, redirects included.
  void startDeadline() {
    if (m_deadline) return;
    m_deadline = std::make_unique<QObject>();
    const int timeoutMs = m_loader.m_source.transferTimeoutMs;
    m_loader.m_clock.callLater(timeoutMs, m_deadline.get(), [this, timeoutMs] {
      abortWith(QStringLiteral("timed out after %1 ms").arg(timeoutMs));
    });
  }

  void onFinished() {
    m_deadline.reset();
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 503 && m_retries < int(TileLoader::kRetryDelaysMs.size())) {
      const int delay = TileLoader::kRetryDelaysMs[size_t(m_retries)];
      ++m_retries;
      m_loader.m_clock.callLater(delay, this, [this] { send(); });
      return;
    }
    const QUrl url = reply->url();
    QString error;
    QImage image;
    if (reply->error() == QNetworkReply::OperationCanceledError) {
      // Only abortWith aborts a reply that is still ours.
      error = m_abortReason + QStringLiteral(": ") + url.toString();
    } else if (reply->error() != QNetworkReply::NoError || status >= 400) {
      error = reply->errorString();
    } else if (reply->bytesAvailable() > m_loader.m_source.maxTileBytes) {
      error = tooLarge();
    } else {
      image = decodeTile(reply->readAll());
      if (image.isNull()) error = QStringLiteral("the answer from %1 is not an image").arg(url.toString());
    }
    // Without an answer from the server (offline, refused, timed out), a copy the disk cache
    // kept from before still serves, however old.
    if (!error.isEmpty() && status == 0) image = cachedImage();
    if (!image.isNull()) return m_loader.finish(m_id, image, {});
    // What failed the tile must not be replayed from the disk cache.
    if (QAbstractNetworkCache* cache = m_loader.m_network->cache()) {
      cache->remove(url);
      cache->remove(m_url);
    }
    m_loader.finish(m_id, {}, error);
  }

  QImage cachedImage() const {
    QAbstractNetworkCache* cache = m_loader.m_network->cache();
    const std::unique_ptr<QIODevice> data(cache ? cache->data(m_url) : nullptr);
    if (!data) return {};
    const QByteArray bytes = data->read(m_loader.m_source.maxTileBytes + 1);
    return bytes.size() > m_loader.m_source.maxTileBytes ? QImage() : decodeTile(bytes);
  }

  QString tooLarge() const {
    return QStringLiteral("the answer is larger than %1 bytes").arg(m_loader.m_source.maxTileBytes);
  }

  void abortWith(const QString& reason) {
    if (!m_reply) return;
    m_abortReason = reason;
    m_reply->abort();
  }

  TileLoader& m_loader;
  TileId m_id;
  QUrl m_url;
  QNetworkReply* m_reply = nullptr;
  std::unique_ptr<QObject> m_deadline;  // alive while the deadline runs
  int m_retries = 0;
  QString m_abortReason;
};

TileLoader::TileLoader(TileSource source, QNetworkAccessManager* network, Clock& clock,
                       QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_network(network), m_clock(clock) {}

TileLoader::~TileLoader() { qDeleteAll(m_requests); }

void TileLoader::request(const TileId& id) {
  if (m_requests.contains(id)) return;
  auto* request = new TileRequest(*this, id);
  m_requests.insert(id, request);
  // Sent once the frame that asked for it is painted: setting up a request costs the frame time
  // (the first ones in a process the most), while the answer takes longer anyway. A request
  // cancelled before then is never sent.
  QMetaObject::invokeMethod(request, &TileRequest::send, Qt::QueuedConnection);
}

void TileLoader::cancel(const TileId& id) { delete m_requests.take(id); }

void TileLoader::finish(const TileId& id, const QImage& image, const QString& error) {
  TileRequest* request = m_requests.take(id);
  if (request) request->deleteLater();
  if (image.isNull()) {
    debuglog::write(QStringLiteral("Tile %1/%2/%3 failed: %4").arg(id.z).arg(id.x).arg(id.y).arg(error));
    emit failed(id, error);
  } else {
    emit loaded(id, image);
  }
}
