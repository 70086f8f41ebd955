#include "map/TileLoader.h"

#include "platform/DebugLog.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// One tile on its way: the reply in flight, or the wait before the next try.
class TileRequest : public QObject {
 public:
  TileRequest(TileLoader& loader, const TileId& id) : m_loader(loader), m_id(id) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
      abortWith(QStringLiteral("timed out after %1 ms").arg(m_loader.m_source.transferTimeoutMs));
    });
  }
  ~TileRequest() override {
    if (m_reply) {
      m_reply->disconnect(this);
      m_reply->abort();
      m_reply->deleteLater();
    }
  }

  void send() {
    QNetworkRequest request(m_loader.m_source.urlFor(m_id));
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
    // The client's own transfer timeout restarts with every byte, so a server that trickles
    // never trips it; this bounds the whole transfer instead.
    m_deadline.start(m_loader.m_source.transferTimeoutMs);
  }

 private:
  void onFinished() {
    m_deadline.stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 503 && m_retries < int(TileLoader::kRetryDelaysMs.size())) {
      const int delay = TileLoader::kRetryDelaysMs[size_t(m_retries)];
      ++m_retries;
      m_loader.m_clock.callLater(delay, this, [this] { send(); });
      return;
    }
    const QUrl url = reply->url();
    if (reply->error() == QNetworkReply::OperationCanceledError) {
      // Only abortWith aborts a reply that is still ours.
      return fail(m_abortReason + QStringLiteral(": ") + url.toString());
    }
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
      return fail(reply->errorString());
    }
    if (reply->bytesAvailable() > m_loader.m_source.maxTileBytes) return fail(tooLarge());
    QImage image = QImage::fromData(reply->readAll());
    if (image.isNull()) {
      return fail(QStringLiteral("the answer from %1 is not an image").arg(url.toString()));
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    m_loader.finish(m_id, image, {});
  }

  void fail(const QString& error) { m_loader.finish(m_id, {}, error); }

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
  QNetworkReply* m_reply = nullptr;
  QTimer m_deadline;
  int m_retries = 0;
  QString m_abortReason;
};

TileLoader::TileLoader(TileSource source, QNetworkAccessManager* network, MapClock& clock,
                       QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_network(network), m_clock(clock) {}

TileLoader::~TileLoader() { qDeleteAll(m_requests); }

void TileLoader::request(const TileId& id) {
  if (m_requests.contains(id)) return;
  auto* request = new TileRequest(*this, id);
  m_requests.insert(id, request);
  request->send();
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
