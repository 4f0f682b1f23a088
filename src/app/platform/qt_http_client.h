#pragma once

#include <QObject>

#include "library/http_client.h"

class QNetworkAccessManager;

namespace plivora::app {

// HttpClient on QNetworkAccessManager: the request runs on Qt's network
// machinery and answers on the interface thread. Redirects are not followed,
// so the body (which holds the token) goes only where it was sent. An answer
// over kMaxLibraryAnswerBytes is cut off, with no more than that held, and
// counts as unreachable, like one that outlasts the time limit.
class QtHttpClient : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit QtHttpClient(QObject* parent = nullptr);
    void post(const HttpRequest& request, Done done) override;

private:
    QNetworkAccessManager* network_;
};

}  // namespace plivora::app
