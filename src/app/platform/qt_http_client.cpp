#include "app/platform/qt_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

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

    // Why the reply was stopped, when this side stopped it.
    auto stopped = std::make_shared<HttpResponse::Failure>(HttpResponse::Failure::None);
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply, stopped] {
        *stopped = HttpResponse::Failure::Unreachable;
        reply->abort();
    });
    limit->start(request.timeLimit);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, stopped] {
        if (reply->bytesAvailable() > static_cast<qint64>(kMaxLibraryAnswerBytes)) {
            *stopped = HttpResponse::Failure::Other;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, stopped, done = std::move(done)] {
        reply->deleteLater();
        if (*stopped == HttpResponse::Failure::Unreachable)
            return done(HttpResponse::unreachable("the time limit passed"));
        if (*stopped == HttpResponse::Failure::Other) return done(HttpResponse::failed("the answer is too long"));
        QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) return done(HttpResponse::answer(status.toInt(), reply->readAll().toStdString()));
        std::string why = reply->errorString().toStdString();
        done(unreachable(reply->error()) ? HttpResponse::unreachable(why) : HttpResponse::failed(why));
    });
}

}  // namespace plivora::app
