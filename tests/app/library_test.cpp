// Sending a project to the library, against a real HTTP server on this
// machine that the test scripts and that records what it received.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>

#include "app/dialogs/library_dialog.h"
#include "app/i18n/translations.h"
#include "app/platform/library_account.h"
#include "app/platform/library_settings.h"
#include "app/platform/qt_http_client.h"
#include "app/platform/settings.h"
#include "project/project_file.h"

namespace plivora::app {
namespace {

// Answers every request as scripted: a status and a body, or nothing at all.
class ScriptedServer : public QObject {
public:
    // One complete request, split into its parts but otherwise as received, so that tests can
    // check exactly what was sent.
    struct Request {
        QByteArray method, path;
        QMap<QByteArray, QByteArray> headers;  // lower-case names
        QByteArray body;
    };
    // The status and body are read when an answer is written, so a test can change them between
    // two requests on the same server.
    int status = 200;
    QByteArray body = R"({"ok":true,"id":12})";
    bool silent = false;  // never answers
    // In order of arrival. A request is added only once its whole body is there, and also when the
    // server stays silent.
    QList<Request> requests;
    // Counted apart from the requests, so that a client which merely connects and sends nothing is
    // noticed too.
    int connections = 0;

    // Port 0 lets the system choose a free one, so tests running side by side do not collide. The
    // handlers run in the test's own thread, which means that nothing is answered until the test
    // lets its event loop run.
    ScriptedServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    QString base() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    // Called whenever bytes arrive on a socket. TCP may split a request anywhere, so the pieces
    // are gathered for each socket, and the function returns early until the headers and then the
    // body are complete.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        // The blank line ends the headers. Until it has come, indexOf() gives -1.
        int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request request;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes below.
        QList<QByteArray> lines = buffer.left(end).split('\n');
        // The request line is taken out of the list so that only headers remain for the loop.
        // value() gives an empty array for a missing part instead of failing.
        QList<QByteArray> first = lines.takeFirst().trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (const QByteArray& line : lines) {
            int colon = line.indexOf(':');
            request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
        }
        // Without this header the length is 0, and the request counts as complete right after the
        // blank line.
        int length = request.headers.value("content-length").toInt();
        // The 4 is the length of the blank line's own characters. With the headers ending at 200
        // and a body of 50, the buffer must hold 254 bytes.
        if (buffer.size() < end + 4 + length) return;
        request.body = buffer.mid(end + 4, length);
        requests << request;
        // This ends the life of the buffer reference above. The request keeps its own copy of the
        // body.
        buffers_.remove(socket);
        // The request is already recorded, and the socket stays open, so the client waits until
        // its own time limit.
        if (silent) return;
        socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + " Scripted\r\nContent-Type: " +
                      "application/json\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body);
        // Qt still sends what was written before it closes the connection, so the answer is not
        // cut short.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    // Holds what has come so far of each unfinished request.
    QMap<QTcpSocket*, QByteArray> buffers_;
};

// Counts the requests that reach the real client.
struct CountingClient : HttpClient {
    QtHttpClient real;
    int posts = 0;
    // Counts first and then hands the request on unchanged, so a count of 0 means that the code
    // above the client refused to send.
    void post(const HttpRequest& request, Done done) override {
        ++posts;
        real.post(request, std::move(done));
    }
};

// Every message Qt would log, to look for the token in.
QStringList* logged = nullptr;
// Qt takes a plain function as its message handler, which cannot carry a reference to the fixture.
// That is why the list is reached through the global pointer, which is null outside a test.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (logged) *logged << text;
}

// One distinctive value is used as the token in all these tests, so that finding it in a log, a
// settings file or a message can only mean that the token got there.
constexpr char kToken[] = "tok-3f9a1c77-secret";

class LibraryTest : public ::testing::Test {
protected:
    // The settings path comes first, so that whatever reads or writes settings later in the test
    // uses the temporary folder.
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
        editor_.openProject(project(), "Song", std::nullopt);
        logged = &log_;
        oldHandler_ = qInstallMessageHandler(keepLog);
    }
    // Runs after every test of the fixture, so each of them also checks that the token did not
    // leak. The old handler is restored before the checks, because the log must not grow while it
    // is being searched.
    void TearDown() override {
        qInstallMessageHandler(oldHandler_);
        logged = nullptr;
        for (const QString& line : log_) EXPECT_FALSE(line.contains(kToken)) << "logged: " << line.toStdString();
        EXPECT_FALSE(settingsText().contains(kToken));
        if (editor_.state().message()) {
            EXPECT_EQ(editor_.state().message()->text.find(kToken), std::string::npos);
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    // The smallest project worth sending: one note, a title in two languages and a composer. The
    // dialog test reads the note count and the composer back from what was sent.
    static ProjectPtr project() {
        auto p = std::make_shared<Project>();
        p->instrument = builtInInstrument(kPianoAccordion);
        p->meta.title = {{"uk", "Вальс"}, {"en", "Waltz"}};
        p->meta.composer = "Folk song";
        Note n;
        n.id = 1;
        n.pitch = 72;
        n.dur = 960;
        std::vector<Note> notes{n};
        p->notes = NoteList(notes);
        return p;
    }
    // The settings object is destroyed on return, which writes the address out for the next
    // reader.
    void setBase(const QString& base) {
        QSettings settings(userSettings());
        settings.setValue("plivora.libraryUrl", base);
    }
    // Reads the raw bytes of the files in the settings folder and in its direct subfolders, where
    // Qt puts a file named after the application. Raw bytes show the token under whatever key it
    // might be stored.
    QByteArray settingsText() {
        QByteArray all;
        for (const QFileInfo& file : QDir(config_.path()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
            QFile f(file.absoluteFilePath());
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        for (const QString& dir : QDir(config_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& file : QDir(config_.path() + "/" + dir).entryInfoList(QDir::Files)) {
                QFile f(file.absoluteFilePath());
                if (f.open(QIODevice::ReadOnly)) all += f.readAll();
            }
        return all;
    }
    // The core command through the real client, waited for.
    LibraryResult submit(HttpClient& client, const QString& base,
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::optional<LibraryResult> result;
        librarySubmit(
            client, std::string(kToken), {base.toStdString(), "Song.accproj", "QUJD", "note"},
            [&](LibraryResult r) { result = r; }, limit);
        // The wait runs the event loop, which both the client and the scripted server need. It is
        // longer than the default limit of 20 seconds, so a slow request ends by the client's own
        // limit first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        // If no answer came, the failure is already noted and an empty result lets the test go on.
        return result.value_or(LibraryResult{});
    }

    // The fixture is built anew for each test, so each one starts with empty settings.
    QTemporaryDir config_;
    EditorController editor_{loadTranslations()};
    QStringList log_;
    QtMessageHandler oldHandler_ = nullptr;
};

TEST_F(LibraryTest, TheRequestWithAndWithoutATrailingSlash) {
    ScriptedServer server;
    QtHttpClient client;
    // Both forms of the address must lead to the same path, without a doubled slash.
    for (const QString& base : {server.base(), server.base() + "/"}) {
        LibraryResult result = submit(client, base);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.id, 12);
    }
    ASSERT_EQ(server.requests.size(), 2);
    for (const ScriptedServer::Request& r : server.requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/api/app/library/submit");
        EXPECT_EQ(r.headers.value("user-agent"), "Plivora/0.2.0");
        EXPECT_EQ(r.headers.value("content-type"), "application/json");
        // The token may travel in the body only, never in the address.
        EXPECT_FALSE(r.path.contains(kToken));
        QJsonObject body = QJsonDocument::fromJson(r.body).object();
        EXPECT_EQ(body.value("token").toString(), kToken);
        EXPECT_EQ(body.value("rights").toBool(), true);
        // QJsonObject gives its keys in sorted order, so the list can be compared directly. It
        // also rules out any further field being sent.
        EXPECT_EQ(body.keys(), (QStringList{"data", "name", "note", "rights", "token"}));
    }
}

TEST_F(LibraryTest, EveryAnswer) {
    ScriptedServer server;
    QtHttpClient client;
    // The code is what libraryErrorCode() must make of the error. It is compared only for answers
    // that fail.
    struct Case {
        int status;
        QByteArray body;
        bool ok;
        std::int64_t id;
        std::string code;
    };
    // The status can outweigh the body: 429 with error_size is still rate_limited, and 503 with
    // error_duplicate is offline. An unknown error becomes failed, and a success without an id
    // gives id 0.
    std::vector<Case> cases{
        {200, R"({"ok":true,"id":5})", true, 5, ""},
        {200, R"({"ok":true})", true, 0, ""},
        {200, R"({"ok":false,"error":"something_new"})", false, 0, "failed"},
        {401, R"({"message":"who?"})", false, 0, "signed-out"},
        {429, R"({"ok":false,"error":"error_size"})", false, 0, "rate_limited"},
        {503, R"({"ok":false,"error":"error_duplicate"})", false, 0, "offline"},
        {200, "<html>not json</html>", false, 0, "failed"},
        {307, "", false, 0, "failed"},  // a redirect is not followed: the body holds the token
        // Up to the limit an answer is read; past it, it is cut off.
        {200, QByteArray(R"({"ok":true,"id":3})").leftJustified(kMaxLibraryAnswerBytes, ' '), true, 3, ""},
        {200, QByteArray(R"({"ok":true,"id":3})").leftJustified(kMaxLibraryAnswerBytes + 1, ' '), false, 0, "offline"},
    };
    // Each of these codes must come through unchanged when the body names it and the status, 400,
    // has no meaning of its own.
    for (const char* code :
         {"offline", "signed-out", "rate_limited", "error_rights", "error_too_many", "error_duplicate", "error_format",
          "error_size", "error_title", "error_upload", "forbidden", "failed"})
        cases.push_back({400, QByteArray(R"({"ok":false,"error":")") + code + "\"}", false, 0, code});
    for (const Case& c : cases) {
        server.status = c.status;
        server.body = c.body;
        LibraryResult result = submit(client, server.base());
        EXPECT_EQ(result.ok, c.ok) << c.status << " " << c.body.toStdString();
        EXPECT_EQ(result.id, c.id) << c.body.toStdString();
        if (!c.ok) {
            EXPECT_EQ(libraryErrorCode(result.error), c.code) << c.status << " " << c.body.toStdString();
        }
    }
    // One request for each case, 10 written out and 12 from the codes, so 22. A client that tried
    // again after a failure would raise the number.
    EXPECT_EQ(server.requests.size(), static_cast<qsizetype>(cases.size()));
}

TEST_F(LibraryTest, RefusedAndSilentServersAreOffline) {
    QtHttpClient client;
    // The port is taken from the system and given up again at the end of the block, so that
    // nothing listens on it and the connection is refused.
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost, 0);
        closedPort = gone.serverPort();
    }
    EXPECT_EQ(submit(client, QString("http://127.0.0.1:%1").arg(closedPort)).error, "offline");

    ScriptedServer silent;
    silent.silent = true;
    QElapsedTimer clock;
    clock.start();
    // The server receives the request and stays silent, so only the limit of 400 milliseconds can
    // end the wait.
    EXPECT_EQ(submit(client, silent.base(), std::chrono::milliseconds(400)).error, "offline");
    // Well above 400 milliseconds for slow machines, yet below the usual 20 seconds, so it shows
    // that the given limit was the one used.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(silent.requests.size(), 1) << "it was sent, and no answer came";
}

TEST_F(LibraryTest, UnsafeOrSchemelessBasesFailBeforeAnyNetworkActivity) {
    ScriptedServer server;
    CountingClient client;
    QString port = QString::number(QUrl(server.base()).port());
    // The first base has no scheme and the second uses plain http to another machine. In the
    // third, the local address before the @ is only a user name, and the real host is
    // example.invalid.
    for (const QString& base :
         {"127.0.0.1:" + port, "http://example.invalid:" + port, "http://127.0.0.1@example.invalid:" + port}) {
        LibraryResult result = submit(client, base);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(libraryErrorCode(result.error), "failed") << base.toStdString();
    }
    // Gives a connection that was started after all the time to reach the server before the counts
    // are read.
    QTest::qWait(50);
    // The refusal must come before the client is asked, not from a request that failed.
    EXPECT_EQ(client.posts, 0);
    EXPECT_EQ(server.connections, 0);
}

// Answers the first request with chunks that never end, from a thread of its
// own, as fast as the client takes them (up to a bound, so that a client that
// keeps everything cannot take the machine down with it).
class EndlessServer {
public:
    // 512 MiB, far more than the test lets a client read, so reaching it would fail the test.
    static constexpr qint64 kMaxSent = qint64{512} << 20;

    // The sockets are made inside the thread because Qt ties them to the thread that creates them.
    // The promise carries the port out, and port.get() waits for it, so base() is valid as soon as
    // the constructor returns.
    EndlessServer() {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        thread_.reset(QThread::create([this, &listening] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            listening.set_value(server.serverPort());
            // The thread runs no event loop, so it uses the blocking calls. Each has a time limit,
            // which lets the thread end even if no client comes.
            if (!server.waitForNewConnection(30000)) return;
            QTcpSocket* socket = server.nextPendingConnection();
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000)) request += socket->readAll();
            // A chunked answer states no total length, so the client cannot refuse it by its
            // headers and has to count what it reads.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The chunk size is written in hexadecimal: 10000 is 65536 bytes, the same number as
            // 0x10000 in the next part.
            const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
            // Ends when the client closes the connection, which is the expected way out, or when
            // the bound is reached.
            while (socket->state() == QAbstractSocket::ConnectedState && sent_ < kMaxSent) {
                sent_ += socket->write(chunk);
                // Waits while the client is not reading and the system's buffers are full, so the
                // count keeps to the pace of the client.
                if (!socket->waitForBytesWritten(10000)) break;
            }
        }));
        thread_->start();
        port_ = port.get();
    }
    // Waits for the thread, which uses the members of this object. A test should therefore declare
    // its client after the server, so that the client goes first and its connection is closed.
    ~EndlessServer() { thread_->wait(); }
    QString base() const { return QString("http://127.0.0.1:%1").arg(port_); }
    qint64 sent() const { return sent_; }

private:
    quint16 port_ = 0;
    // Atomic because the test reads it while the thread is still adding to it.
    std::atomic<qint64> sent_ = 0;
    std::unique_ptr<QThread> thread_;
};

// The second number in statm is the count of memory pages now held, here turned into bytes. If the
// file cannot be read, the result is 0.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(LibraryTest, AnEndlessAnswerIsCutOffWithoutFillingMemory) {
    EndlessServer server;
    QtHttpClient client;
    // Taken after the server and client exist, so that their own memory is not counted as growth.
    const std::size_t before = residentBytes();
    std::optional<LibraryResult> result;
    librarySubmit(
        client, std::string(kToken), {server.base().toStdString(), "Song.accproj", "QUJD", ""},
        [&](LibraryResult r) { result = r; }, std::chrono::seconds(20));
    // The interface thread is busy for a while (engraving, say); the
    // network thread must not keep reading meanwhile.
    QTest::qWait(50);
    // Unlike qWait(), this runs no events, so whatever the network thread reads in these 700
    // milliseconds has nobody to take it and must pile up or stop.
    QThread::msleep(700);
    // Measured before the event loop runs again, while anything piled up is still held.
    const std::size_t busy = residentBytes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000)) << server.sent() << " bytes sent";
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->error, "offline");
    EXPECT_LT(busy, before + (64u << 20)) << "held while the interface was busy";
    EXPECT_LT(residentBytes(), before + (64u << 20));
    // 32 MiB is far below the server's own bound of 512, so the client must have ended the
    // transfer.
    EXPECT_LT(server.sent(), qint64{32} << 20) << "read from the network";
}

// The dialog as the user sees it: signing in, the note, the rights box, and
// Send, Sending… and the answer.
class LibraryDialogTest : public LibraryTest {
protected:
    // The base fixture goes first, because the dialog reads the address from the settings that it
    // redirects. The editor's state is set to the open dialog before start(), as it is in the real
    // window.
    void SetUp() override {
        LibraryTest::SetUp();
        window_.resize(1000, 800);
        window_.show();
        // The window shows the dialog while the editor says it is open.
        QObject::connect(&editor_, &EditorController::dialogChanged, &dialog_, [this] {
            // The dialog is hidden when the state no longer holds it, so the tests can take its
            // visibility as a sign that the editor closed it.
            if (!editor_.state().dialogAs<dialog::Library>()) dialog_.hide();
        });
        editor_.update([](EditorState& s) { s.openDialog(dialog::Library{}); });
        dialog_.start();
    }
    // Uses EXPECT because an ASSERT can only stand in a function that returns nothing. A missing
    // widget is named in the failure, and null is returned.
    template <class T>
    T* find(const char* name) {
        T* w = dialog_.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Brings the dialog to the point where Send can be pressed: signed in through its own button,
    // with a note and the rights box checked.
    void fill(const QString& note) {
        find<QLineEdit>("libraryToken")->setText(kToken);
        QTest::mouseClick(find<QPushButton>("librarySignIn"), Qt::LeftButton);
        find<QPlainTextEdit>("libraryNote")->setPlainText(note);
        find<QCheckBox>("libraryRights")->setChecked(true);
    }

    // The parent is declared before the dialog, so the dialog is destroyed first and leaves its
    // parent. In the other order the window would delete a child that is a member here.
    QWidget window_;
    QtHttpClient client_;
    // Keeps the token out of the system keychain while testing, and makes the dialog show its
    // notice about that.
    LibraryAccount account_{LibraryAccount::Store::MemoryOnly};
    LibraryDialog dialog_{editor_, client_, account_, &window_};
};

// The address is set in the dialog, kept in the settings, and told when it
// cannot be used.
TEST_F(LibraryDialogTest, TheAddressIsSetInTheDialog) {
    auto* address = find<QLineEdit>("libraryAddress");
    auto* problem = find<QLabel>("libraryAddressProblem");
    EXPECT_EQ(find<QLabel>("libraryAddressProblem")->text(),
              "Give the address beginning with https:// (http:// only for this computer).");
    EXPECT_TRUE(address->text().isEmpty());
    EXPECT_TRUE(problem->isVisible()) << "no address yet";
    const std::pair<QString, bool> cases[] = {{"lib.example.org", false},
                                              {"http://lib.example.org", false},
                                              {"http://localhost:8080", true},
                                              {"https://lib.example.org/", true}};
    for (const auto& [typed, usable] : cases) {
        // The old address is selected so that the typed one replaces it. Real key presses go
        // through the same signals as a user's typing.
        address->selectAll();
        QTest::keyClicks(address, typed);
        EXPECT_EQ(problem->isVisible(), !usable) << typed.toStdString();
        // Even an address that cannot be used is stored, so the user finds it again and can
        // correct it.
        EXPECT_EQ(libraryBaseUrl(), typed.toStdString()) << "kept as it is typed";
    }
    // start() must fill the field from the settings, not just show what was left in it.
    dialog_.hide();
    dialog_.start();
    EXPECT_EQ(find<QLineEdit>("libraryAddress")->text(), "https://lib.example.org/") << "opened again with it";
    EXPECT_FALSE(problem->isVisible());
}

TEST_F(LibraryDialogTest, SendsAndCloses) {
    ScriptedServer server;
    setBase(server.base() + "/");
    auto* send = find<QPushButton>("librarySend");
    auto* cancel = find<QPushButton>("libraryCancel");
    EXPECT_EQ(dialog_.heading()->text(), "Send to the library");
    EXPECT_FALSE(find<QCheckBox>("libraryRights")->isChecked());
    EXPECT_FALSE(send->isEnabled()) << "not without the rights box";
    EXPECT_TRUE(find<QLabel>("libraryMemoryOnly")->isVisible()) << "the dialog says the token is kept in memory only";
    EXPECT_EQ(find<QLabel>("libraryMemoryOnly")->text(),
              "No system keychain was found: the token is kept only until the editor closes.");
    // The spaces and the line break around the note are there to be trimmed: the server must get
    // only the sentence.
    fill("  Please look at bar 12.\n ");
    EXPECT_FALSE(find<QLineEdit>("libraryToken")->isVisible());
    EXPECT_TRUE(find<QPushButton>("librarySignOut")->isVisible());
    // After signing in, the token must not stay behind in the hidden field.
    EXPECT_TRUE(find<QLineEdit>("libraryToken")->text().isEmpty());
    ASSERT_TRUE(send->isEnabled());

    QTest::mouseClick(send, Qt::LeftButton);
    // The server shares this thread and has not run since the click, so these checks see the state
    // between sending and the answer without any race.
    EXPECT_EQ(send->text(), "Sending…");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.isSending(); }, 30000));
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(editor_.state().message()->text, "Sent for approval");
    EXPECT_EQ(editor_.state().message()->kind, MessageKind::Info);

    ASSERT_EQ(server.requests.size(), 1);
    QJsonObject body = QJsonDocument::fromJson(server.requests[0].body).object();
    EXPECT_EQ(body.value("note").toString(), "Please look at bar 12.");
    EXPECT_EQ(body.value("name").toString(), "Song.accproj");
    // With this option a wrong character makes the result empty instead of being skipped, so the
    // next check catches damaged data.
    QByteArray data = QByteArray::fromBase64(body.value("data").toString().toLatin1(),
                                             QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_FALSE(data.isEmpty());
    // Reading the bytes back proves that a whole project file was sent, not only something of the
    // right shape.
    Project read = readProject(asBytes(std::string_view(data.constData(), data.size())));
    EXPECT_EQ(read.notes.size(), 1u);
    EXPECT_EQ(read.meta.composer, "Folk song");
}

TEST_F(LibraryDialogTest, AFailureKeepsTheDialogAndItsContents) {
    ScriptedServer server;
    // The status alone reports success. It is the body that says no, and the dialog has to follow
    // the body.
    server.status = 200;
    server.body = R"({"ok":false,"error":"error_duplicate"})";
    setBase(server.base());
    fill("Second try");
    QTest::mouseClick(find<QPushButton>("librarySend"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.isSending(); }, 30000));
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(editor_.state().message()->text, "This project is already in the library or waiting for review.");
    EXPECT_EQ(editor_.state().message()->kind, MessageKind::Error);
    // What the user entered must survive a failure, so that Send can be pressed again without
    // filling in the dialog anew.
    EXPECT_EQ(find<QPlainTextEdit>("libraryNote")->toPlainText(), "Second try");
    EXPECT_TRUE(find<QCheckBox>("libraryRights")->isChecked());
    EXPECT_TRUE(find<QPushButton>("librarySend")->isEnabled());
    EXPECT_EQ(find<QPushButton>("librarySend")->text(), "Send");
    EXPECT_TRUE(find<QPushButton>("libraryCancel")->isEnabled());
    EXPECT_TRUE(editor_.state().dialogAs<dialog::Library>());

    // No scheme: "Could not send.", and nothing reaches the server.
    setBase(QString(server.base()).remove("http://"));
    // The address was changed while the dialog was open, so this also shows that it is read afresh
    // at each send.
    QTest::mouseClick(find<QPushButton>("librarySend"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.isSending(); }, 30000));
    EXPECT_EQ(editor_.state().message()->text, "Could not send.");
    // Still the one request from the first attempt.
    EXPECT_EQ(server.requests.size(), 1);

    // Signed out: told so, nothing sent.
    setBase(server.base());
    // The note and the rights box stay as they were. Only the token is gone, and Send then has to
    // explain why nothing goes out.
    QTest::mouseClick(find<QPushButton>("librarySignOut"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("librarySend"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog_.isSending(); }, 30000));
    EXPECT_EQ(editor_.state().message()->text, "You were signed out. Sign in again.");
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(dialog_.isVisible());

    QTest::mouseClick(find<QPushButton>("libraryCancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog_.isVisible());
    // Cancel closes the dialog without a last attempt to send.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(LibraryDialogTest, TheNoteKeepsToFiveHundredCharacters) {
    auto* note = find<QPlainTextEdit>("libraryNote");
    // This letter takes two bytes in UTF-8 but one QChar. A limit counted in bytes would leave 250
    // of them, so 500 shows that characters are counted.
    note->setPlainText(QString(600, QChar(u'ж')));
    EXPECT_EQ(note->toPlainText().size(), 500);
}

}  // namespace
}  // namespace plivora::app
