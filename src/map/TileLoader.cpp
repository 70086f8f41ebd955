#include "map/TileLoader.h"

#include "map/TileNetwork.h"
#include "platform/DebugLog.h"

#include <QAbstractNetworkCache>
#include <QtConcurrent/QtConcurrentRun>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace {

// A null image when the bytes are not one; otherwise in the format the layer paints fastest.
QImage decodeTile(const QByteArray& bytes) {
  const QImage image = QImage::fromData(bytes);
  if (image.isNull()) return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                       : QImage::Format_RGB32);
}

// Retry-After as seconds or as an HTTP date, in ms from now within [0, cap]; none when absent
// or unreadable.
std::optional<int> retryAfterMs(const QByteArray& value, int capMs) {
  const QByteArray text = value.trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool isNumber = false;
  const qint64 seconds = text.toLongLong(&isNumber);
  if (isNumber) return int(std::clamp<qint64>(seconds, 0, capMs / 1000) * 1000);
  const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
  if (!at.isValid()) return std::nullopt;
  return int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(at), 0, capMs));
}

// What went wrong, never empty: the status (HTTP/2 gives no reason phrase, and Qt's text for
// it is empty) or the network error.
QString describe(const QNetworkReply& reply, int status) {
  if (status >= 400) {
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    return QStringLiteral("HTTP %1%2 from %3")
        .arg(status)
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" ") + reason, reply.url().toString());
  }
  const QString text = reply.errorString();
  return text.isEmpty() ? QStringLiteral("network error %1 for %2").arg(int(reply.error())).arg(reply.url().toString())
                        : text;
}

}  // namespace

// One tile on its way: queued, on the wire, or waiting to be tried again.
class TileRequest : public QObject {
 public:
  enum class State { queued, onWire, waiting };

  TileRequest(TileLoader& loader, const TileId& id)
      : m_loader(loader), m_id(id), m_url(loader.m_source.urlFor(id)) {}
  ~TileRequest() override {
    if (m_reply) {
      m_reply->disconnect(this);
      m_reply->abort();
      m_reply->deleteLater();
      --m_loader.hostOf(m_url).inFlight;
    }
  }

  const TileId& id() const { return m_id; }
  const QUrl& url() const { return m_url; }
  State state() const { return m_state; }
  bool wanted = true;

  void send() {
    m_state = State::onWire;
    m_sentAt = m_loader.m_clock.nowMs();
    ++m_loader.hostOf(m_url).inFlight;
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_loader.m_source.userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(TileLoader::kMaxRedirects);
    if (const std::optional<QSslConfiguration> tls = m_loader.m_tls.result()) request.setSslConfiguration(*tls);
    m_reply = m_loader.m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &TileRequest::onFinished);
    // An oversized answer is caught by its announced length or by the bytes waiting, before it
    // is held whole.
    const qint64 limit = m_loader.m_source.maxTileBytes;
    const auto checkSize = [this, limit] {
      const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
      if (announced > limit || m_reply->bytesAvailable() > limit) abortWith(tooLarge(), true);
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this, checkSize);
    connect(m_reply, &QNetworkReply::readyRead, this, checkSize);
    // The deadline bounds connecting too, and starts again once the request is written, so time
    // spent waiting for a connection does not count against the server.
    startDeadline();
    connect(m_reply, &QNetworkReply::requestSent, this, &TileRequest::startDeadline);
  }

 private:
  // The client's own transfer timeout restarts with every byte, so a server that trickles never
  // trips it; this bounds the whole transfer, redirects included.
  void startDeadline() {
    m_deadline = std::make_unique<QObject>();
    const int timeoutMs = m_loader.m_source.transferTimeoutMs;
    m_loader.m_clock.callLater(timeoutMs, m_deadline.get(), [this, timeoutMs] {
      abortWith(QStringLiteral("timed out after %1 ms").arg(timeoutMs), false);
    });
  }

  void onFinished() {
    m_deadline.reset();
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    --m_loader.hostOf(m_url).inFlight;
    m_loader.schedulePump();
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A revalidation answered 503 comes back as the cached copy's 200 with this error.
    if (reply->error() == QNetworkReply::ServiceUnavailableError) status = 503;
    const QUrl url = reply->url();
    if (status == 429 || status == 503) {
      m_loader.backOff(url, m_sentAt, reply->rawHeader("Retry-After"), status, m_id);
    } else if (status > 0) {
      m_loader.answered(url);
    }
    if (status == 503 && wanted && m_retries < int(TileLoader::kRetryDelaysMs.size())) {
      // The tile's own wait, or the host's if longer, spread so that tiles do not come back
      // together.
      int delay = std::max(TileLoader::kRetryDelaysMs[size_t(m_retries)], m_loader.backOffLeftMs(url));
      delay += QRandomGenerator::global()->bounded(delay / 4 + 1);
      ++m_retries;
      m_state = State::waiting;
      m_loader.m_clock.callLater(delay, this, [this] { m_loader.enqueue(this, true); });
      return;
    }
    QString error;
    QImage image;
    bool definitive = false;  // the server's answer for this tile, not a passing state
    if (reply->error() == QNetworkReply::OperationCanceledError) {
      // Only abortWith aborts a reply that is still ours.
      error = m_abortReason + QStringLiteral(": ") + url.toString();
      definitive = m_abortDefinitive;
    } else if (reply->error() != QNetworkReply::NoError || status >= 400) {
      error = describe(*reply, status);
      definitive = status == 404 || status == 410;
    } else if (reply->bytesAvailable() > m_loader.m_source.maxTileBytes) {
      error = tooLarge();
      definitive = true;
    } else {
      image = decodeTile(reply->readAll());
      if (image.isNull()) error = QStringLiteral("the answer from %1 is not an image").arg(url.toString());
      definitive = true;
    }
    // Without a definitive answer (offline, refused, timed out, broken off, busy), a copy the
    // disk cache kept from before still serves, however old, and stays kept.
    if (!error.isEmpty() && !definitive) image = cachedImage();
    if (image.isNull() && definitive) {
      // What failed the tile must not be replayed from the disk cache.
      if (QAbstractNetworkCache* cache = m_loader.m_network->cache()) {
        cache->remove(url);
        cache->remove(m_url);
      }
    }
    m_loader.finish(this, image, error);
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

  void abortWith(const QString& reason, bool definitive) {
    if (!m_reply) return;
    m_abortReason = reason;
    m_abortDefinitive = definitive;
    m_reply->abort();
  }

  TileLoader& m_loader;
  const TileId m_id;
  const QUrl m_url;
  State m_state = State::queued;
  QNetworkReply* m_reply = nullptr;
  std::unique_ptr<QObject> m_deadline;  // alive while the deadline runs
  qint64 m_sentAt = 0;
  int m_retries = 0;
  QString m_abortReason;
  bool m_abortDefinitive = false;
};

TileLoader::TileLoader(TileSource source, QNetworkAccessManager* network, Clock& clock,
                       QObject* parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_network(network),
      m_clock(clock),
      m_tls(tileTlsNamed() ? QtConcurrent::run(tileTlsConfiguration)
                           : QtFuture::makeReadyFuture(std::optional<QSslConfiguration>())) {
  if (m_tls.isFinished()) return;
  connect(&m_tlsRead, &QFutureWatcherBase::finished, this, &TileLoader::schedulePump);
  m_tlsRead.setFuture(m_tls);
}

TileLoader::~TileLoader() {
  // The certificates' reading must not outlive the loader: once the application goes, so does the
  // TLS library's state it is building.
  m_tls.waitForFinished();
  const QList<TileRequest*> requests = m_requests.values();
  m_requests.clear();
  m_hosts.clear();
  qDeleteAll(requests);
}

TileLoader::Host& TileLoader::hostOf(const QUrl& url) {
  return m_hosts[url.scheme() + QStringLiteral("://") + url.authority()];
}

void TileLoader::request(const TileId& id) {
  if (TileRequest* existing = m_requests.value(id)) {
    existing->wanted = true;
    return;
  }
  auto* request = new TileRequest(*this, id);
  m_requests.insert(id, request);
  enqueue(request, false);
}

void TileLoader::cancel(const TileId& id) {
  TileRequest* request = m_requests.value(id);
  if (!request) return;
  if (request->state() == TileRequest::State::onWire) {
    request->wanted = false;
    return;
  }
  forget(request);
  delete request;
}

void TileLoader::holdFor(int ms) {
  m_heldUntil = std::max(m_heldUntil, m_clock.nowMs() + ms);
}

bool TileLoader::isPending(const TileId& id) const {
  const TileRequest* request = m_requests.value(id);
  return request && request->wanted;
}

qsizetype TileLoader::pendingCount() const {
  return std::count_if(m_requests.cbegin(), m_requests.cend(), [](const TileRequest* r) { return r->wanted; });
}

int TileLoader::inFlight() const {
  int count = 0;
  for (const Host& host : m_hosts) count += host.inFlight;
  return count;
}

void TileLoader::enqueue(TileRequest* request, bool first) {
  QList<TileRequest*>& queue = hostOf(request->url()).queue;
  if (first) {
    queue.prepend(request);
  } else {
    queue.append(request);
  }
  schedulePump();
}

void TileLoader::schedulePump() {
  if (m_pumpDue) return;
  m_pumpDue = true;
  // Sent once the frame that asked for it is painted: setting up a request costs the frame time
  // (the first ones in a process the most), while the answer takes longer anyway. A request
  // cancelled before then is never sent.
  QMetaObject::invokeMethod(this, &TileLoader::pump, Qt::QueuedConnection);
}

void TileLoader::pump() {
  m_pumpDue = false;
  if (!m_tls.isFinished()) return;
  const qint64 now = m_clock.nowMs();
  QList<TileId> refused;
  QList<TileRequest*> toSend;
  for (Host& host : m_hosts) {
    if (host.blockedUntil > now) {
      wakeAt(host.blockedUntil);
      continue;
    }
    refused += std::exchange(host.refused, {});
    if (host.queue.isEmpty()) continue;
    if (m_heldUntil > now) {
      wakeAt(m_heldUntil);
      continue;
    }
    for (int room = m_source.maxRequestsInFlight - host.inFlight; room > 0 && !host.queue.isEmpty(); --room) {
      toSend.append(host.queue.takeFirst());
    }
  }
  for (TileRequest* request : std::as_const(toSend)) request->send();
  if (!refused.isEmpty()) emit backOffEnded(refused);
}

void TileLoader::wakeAt(qint64 at) {
  const qint64 now = m_clock.nowMs();
  if (m_wakeAt > now && m_wakeAt <= at) return;
  m_wakeAt = at;
  m_clock.callLater(int(std::max<qint64>(0, at - now)), this, [this] { pump(); });
}

void TileLoader::backOff(const QUrl& url, qint64 sentAt, const QByteArray& retryAfter, int status,
                         const TileId& id) {
  Host& host = hostOf(url);
  const qint64 now = m_clock.nowMs();
  if (status == 429) host.refused.append(id);
  int waitMs = 0;
  if (const std::optional<int> told = retryAfterMs(retryAfter, kMaxBackOffMs)) {
    waitMs = *told;
  } else if (sentAt > host.backOffStartedAt) {
    // Answers to requests sent before the last back-off began are the same burst.
    waitMs = host.nextBackOffMs;
    host.nextBackOffMs = std::min(2 * host.nextBackOffMs, kMaxBackOffMs);
  }
  host.backOffStartedAt = now;
  host.blockedUntil = std::max(host.blockedUntil, now + waitMs);
  wakeAt(host.blockedUntil);
}

void TileLoader::answered(const QUrl& url) { hostOf(url).nextBackOffMs = kFirstBackOffMs; }

int TileLoader::backOffLeftMs(const QUrl& url) {
  return int(std::max<qint64>(0, hostOf(url).blockedUntil - m_clock.nowMs()));
}

void TileLoader::finish(TileRequest* request, const QImage& image, const QString& error) {
  const TileId id = request->id();
  const bool wanted = request->wanted;
  forget(request);
  request->deleteLater();
  if (!image.isNull()) {
    emit loaded(id, image);
  } else if (wanted) {
    debuglog::write(QStringLiteral("Tile %1/%2/%3 failed: %4").arg(id.z).arg(id.x).arg(id.y).arg(error));
    emit failed(id, error);
  }
}

void TileLoader::forget(TileRequest* request) {
  m_requests.remove(request->id());
  hostOf(request->url()).queue.removeOne(request);
}
