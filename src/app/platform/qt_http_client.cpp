#include "app/platform/qt_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string>

#include "library/library_submit.h"

namespace plivora::app {

namespace {

bool unreachable(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return true;
        default:
            return false;
    }
}

}  // namespace

QtHttpClient::QtHttpClient(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void QtHttpClient::post(const HttpRequest& request, Done done) {
    QNetworkRequest http(QUrl(QString::fromStdString(request.url), QUrl::StrictMode));
    http.setHeader(QNetworkRequest::UserAgentHeader, QString::fromStdString(request.userAgent));
    http.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(request.contentType));
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network_->post(http, QByteArray::fromStdString(request.body));
    // Qt's network thread stops reading once this much waits unread, so an
    // endless answer costs no more than the limit, whatever this thread is
    // doing. One byte more than the limit tells a long answer from one that
    // just fits.
    constexpr qint64 kLimit = static_cast<qint64>(kMaxLibraryAnswerBytes);
    reply->setReadBufferSize(kLimit + 1);
    // The reply hands the size to the network thread only once its request
    // has started, which is queued: so it is given again after that.
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kLimit + 1); }, Qt::QueuedConnection);

    // Why the reply was stopped, when this side stopped it.
    auto stopped = std::make_shared<std::string>();
    auto stop = [reply, stopped](const char* why) {
        if (!stopped->empty()) return;
        *stopped = why;
        reply->abort();
    };
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [stop] { stop("the time limit passed"); });
    limit->start(request.timeLimit);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop] {
        bool known = false;
        qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > kLimit) stop("the answer is too long");
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, stop] {
        if (reply->bytesAvailable() > kLimit) stop("the answer is too long");
    });
    connect(reply, &QNetworkReply::finished, this, [reply, stopped, done = std::move(done)] {
        reply->deleteLater();
        // An answer that never ends counts as one that never came.
        if (!stopped->empty()) return done(HttpResponse::unreachable(*stopped));
        QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) return done(HttpResponse::answer(status.toInt(), reply->readAll().toStdString()));
        std::string why = reply->errorString().toStdString();
        done(unreachable(reply->error()) ? HttpResponse::unreachable(why) : HttpResponse::failed(why));
    });
}

}  // namespace plivora::app
