// The [Network] settings of Endpoints.ini and the pacer that spaces the requests to one engine.
#include "config/RunSettings.h"
#include "engine/NetworkSetup.h"
#include "engine/RequestPacer.h"
#include "support/Files.h"
#include "support/MessageRecorder.h"

#include <QNetworkProxyFactory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

struct ProxyText {
    const char* text;
    bool valid;
    QNetworkProxy::ProxyType type;
    const char* host;
    quint16 port;
    const char* user;
};

TEST(ParseProxy, AddressesThatWorkAndOnesThatDoNot) {
    const ProxyText cases[] = {
        {"http://proxy.example.com:3128", true, QNetworkProxy::HttpProxy, "proxy.example.com", 3128, ""},
        {" socks5://127.0.0.1:1080 ", true, QNetworkProxy::Socks5Proxy, "127.0.0.1", 1080, ""},
        {"http://me:secret@proxy:8080/", true, QNetworkProxy::HttpProxy, "proxy", 8080, "me"},
        {"http://proxy", false, {}, "", 0, ""},           // no port
        {"https://proxy:443", false, {}, "", 0, ""},      // not a kind the program speaks
        {"proxy:3128", false, {}, "", 0, ""},             // no scheme
        {"http://proxy:3128/path", false, {}, "", 0, ""}, // more than an address
        {"http://:3128", false, {}, "", 0, ""},
        {"", false, {}, "", 0, ""},
    };
    for (const ProxyText& c : cases) {
        const std::optional<QNetworkProxy> proxy = parseProxy(QString::fromUtf8(c.text));
        ASSERT_EQ(proxy.has_value(), c.valid) << c.text;
        if (!proxy)
            continue;
        EXPECT_EQ(proxy->type(), c.type) << c.text;
        EXPECT_EQ(proxy->hostName(), QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(proxy->port(), c.port) << c.text;
        EXPECT_EQ(proxy->user(), QString::fromUtf8(c.user)) << c.text;
    }
}

class NetworkIni : public ::testing::Test {
protected:
    NetworkSettings Read(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("Endpoints.ini"));
        EXPECT_TRUE(test::WriteFile(path, text));
        return readNetworkSettings(path);
    }
    void TearDown() override { applyNetworkSettings({}); }

    QTemporaryDir dir;
    test::MessageRecorder recorder;
};

TEST_F(NetworkIni, DefaultsWithoutTheGroupOrTheFile) {
    EXPECT_FALSE(readNetworkSettings(dir.filePath(QStringLiteral("absent.ini"))).proxy);
    const NetworkSettings settings = Read("[Endpoints]\nBing=http://127.0.0.1:1\n");
    EXPECT_FALSE(settings.proxy);
    EXPECT_EQ(settings.delayMs, 0);
    EXPECT_TRUE(recorder.Texts().isEmpty());
}

TEST_F(NetworkIni, ValuesAreRead) {
    const NetworkSettings settings = Read("[Network]\nProxy=socks5://10.0.0.1:1080\nDelayMs=2500\n");
    ASSERT_TRUE(settings.proxy);
    EXPECT_EQ(settings.proxy->type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(settings.delayMs, 2500);
    EXPECT_TRUE(recorder.Texts().isEmpty());
}

TEST_F(NetworkIni, UnusableValuesAreReportedOnceEachAndIgnored) {
    const NetworkSettings settings = Read("[Network]\nProxy=http://a,b:1\nDelayMs=-5\n");
    EXPECT_FALSE(settings.proxy);
    EXPECT_EQ(settings.delayMs, 0);
    ASSERT_EQ(recorder.Messages().size(), 2u);
    EXPECT_TRUE(recorder.Texts()[0].contains(QStringLiteral("Proxy=http://a,b:1")));
    EXPECT_TRUE(recorder.Texts()[1].contains(QStringLiteral("DelayMs=-5")));
    EXPECT_EQ(recorder.Messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(Read("[Network]\nDelayMs=600001\n").delayMs, 0);
}

struct NetworkMistake {
    const char* name;
    QByteArray group;      // the lines after [Network]
    const char* proxyHost; // the proxy taken; null: none
    int delayMs;
    const char16_t* said; // part of the one message: section, key and line, and what is wrong
};

class NetworkMistakes : public NetworkIni, public ::testing::WithParamInterface<NetworkMistake> {};

TEST_P(NetworkMistakes, NamedOnceWithTheirLine) {
    const NetworkMistake& c = GetParam();
    const NetworkSettings settings = Read("[Network]\n" + c.group);
    ASSERT_EQ(settings.proxy.has_value(), c.proxyHost != nullptr);
    if (c.proxyHost) {
        EXPECT_EQ(settings.proxy->hostName(), QString::fromLatin1(c.proxyHost));
    }
    EXPECT_EQ(settings.delayMs, c.delayMs);
    ASSERT_EQ(recorder.Messages().size(), 1u) << recorder.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(recorder.Texts()[0].contains(dir.filePath(QStringLiteral("Endpoints.ini"))));
    EXPECT_TRUE(recorder.Texts()[0].contains(QString::fromUtf16(c.said)))
        << recorder.Texts()[0].toStdString();
}

const NetworkMistake kNetworkMistakes[] = {
    {"proxy_port_zero", "Proxy=http://proxy:0\n", nullptr, 0,
     u"[Network] Proxy (第 2 行): 端口应为 1 至 65535"},
    {"proxy_port_too_large", "DelayMs=5\nProxy=socks5://proxy:70000\n", nullptr, 5,
     u"[Network] Proxy (第 3 行): 端口应为 1 至 65535"},
    {"proxy_repeated", "Proxy=http://first:1\nProxy=http://second:2\n", "second", 0,
     u"[Network] Proxy (第 3 行): 重复的键 (第 2 行已有)"},
    {"delay_repeated", "DelayMs=10\n\nDelayMs=20\n", nullptr, 20,
     u"[Network] DelayMs (第 4 行): 重复的键 (第 2 行已有)"},
    {"delay_not_utf8", "; 间隔\nDelayMs=10\xFF\n", nullptr, 0,
     u"[Network] DelayMs (第 3 行): 含有不是 UTF-8 的字节"},
};

INSTANTIATE_TEST_SUITE_P(Files, NetworkMistakes, ::testing::ValuesIn(kNetworkMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

struct SideBySideCase {
    const char* name;
    QByteArray group; // the lines after [Network]
    bool sideBySide;
    const char16_t* said; // part of the one message; null: no message
};

class SideBySideSetting : public NetworkIni, public ::testing::WithParamInterface<SideBySideCase> {};

TEST_P(SideBySideSetting, ValuesAndMistakes) {
    const SideBySideCase& c = GetParam();
    const QString path = dir.filePath(QStringLiteral("Endpoints.ini"));
    ASSERT_TRUE(test::WriteFile(path, "[Network]\n" + c.group));
    EXPECT_EQ(enginesSideBySide(path), c.sideBySide);
    if (!c.said) {
        EXPECT_TRUE(recorder.Texts().isEmpty()) << recorder.Texts().join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(recorder.Messages().size(), 1u) << recorder.Texts().join(u'\n').toStdString();
    EXPECT_TRUE(recorder.Texts()[0].contains(path));
    EXPECT_TRUE(recorder.Texts()[0].contains(QString::fromUtf16(c.said)))
        << recorder.Texts()[0].toStdString();
}

const SideBySideCase kSideBySide[] = {
    {"zero", "SideBySide=0\n", false, nullptr},
    {"one", "SideBySide=1\n", true, nullptr},
    {"false_as_before", "SideBySide = false ; old pace\n", false, nullptr},
    {"absent", "DelayMs=1\n", true, nullptr},
    {"word", "SideBySide=abc\n", true, u"[Network] SideBySide (第 2 行): 应为 0 或 1 (SideBySide=abc)"},
    {"off", "\nSideBySide=off\n", true, u"[Network] SideBySide (第 3 行): 应为 0 或 1"},
    {"repeated_last_counts", "SideBySide=1\nSideBySide=0\n", false,
     u"[Network] SideBySide (第 3 行): 重复的键 (第 2 行已有)"},
};

INSTANTIATE_TEST_SUITE_P(Files, SideBySideSetting, ::testing::ValuesIn(kSideBySide),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkIni, AppliedProxyReplacesTheSystemSettingsAndGoesAgain) {
    applyNetworkSettings(Read("[Network]\nProxy=http://127.0.0.1:3128\nDelayMs=40\n"));
    const QNetworkProxyQuery query(QUrl(QStringLiteral("http://www.baidu.com/s?wd=x")));
    QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(query);
    ASSERT_FALSE(proxies.isEmpty());
    EXPECT_EQ(proxies[0].type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxies[0].port(), 3128);
    EXPECT_EQ(RequestPacer::shared().delay(), 40ms);

    // Without a proxy of its own the program follows the system's settings again.
    applyNetworkSettings({});
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());
    EXPECT_EQ(RequestPacer::shared().delay(), 0ms);
}

TEST(RequestPacer, SpacesTurnsOfOneEngineOnly) {
    RequestPacer pacer;
    pacer.setDelay(100ms);
    const auto start = RequestPacer::Clock::now();
    ASSERT_TRUE(pacer.waitTurn(u"Bing", {}));
    ASSERT_TRUE(pacer.waitTurn(u"Google", {})); // another engine goes at once
    const auto afterFirst = RequestPacer::Clock::now();
    ASSERT_TRUE(pacer.waitTurn(u"Bing", {}));
    const auto afterSecond = RequestPacer::Clock::now();
    EXPECT_LT(afterFirst - start, 100ms);
    EXPECT_GE(afterSecond - start, 100ms);
}

TEST(RequestPacer, ThePauseCountsFromTheEndOfTheRequest) {
    RequestPacer pacer;
    pacer.setDelay(100ms);
    ASSERT_TRUE(pacer.waitTurn(u"Bing", {}));
    std::this_thread::sleep_for(80ms); // the page takes its time
    const auto ended = RequestPacer::Clock::now();
    pacer.requestEnded(u"Bing");
    ASSERT_TRUE(pacer.waitTurn(u"Bing", {}));
    EXPECT_GE(RequestPacer::Clock::now() - ended, 100ms);
}

TEST(RequestPacer, NoDelayNeverWaits) {
    RequestPacer pacer;
    const auto start = RequestPacer::Clock::now();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(pacer.waitTurn(u"Bing", {}));
    EXPECT_LT(RequestPacer::Clock::now() - start, 100ms);
}

TEST(RequestPacer, AStopEndsTheWaitWithoutATurn) {
    RequestPacer pacer;
    pacer.setDelay(10s);
    ASSERT_TRUE(pacer.waitTurn(u"Bing", {}));
    int polls = 0;
    EXPECT_FALSE(pacer.waitTurn(u"Bing", [&polls] { return ++polls > 3; }));
    EXPECT_EQ(polls, 4);
}

// Threads checking the same engine side by side still get turns a full delay apart.
TEST(RequestPacer, TurnsOfOneEngineAreSpacedAcrossThreads) {
    RequestPacer pacer;
    pacer.setDelay(30ms);
    std::mutex mutex;
    std::vector<RequestPacer::Clock::time_point> turns;
    std::vector<std::thread> threads;
    const auto start = RequestPacer::Clock::now();
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                pacer.waitTurn(u"Baidu", {});
                const std::lock_guard lock(mutex);
                turns.push_back(RequestPacer::Clock::now());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(turns.size(), 12u);
    std::sort(turns.begin(), turns.end());
    // The k-th turn comes no earlier than k delays after the start, whichever thread took it.
    for (size_t k = 0; k < turns.size(); ++k)
        EXPECT_GE(turns[k] - start, 30ms * static_cast<int>(k)) << "turn " << k;
}

} // namespace
} // namespace quorvane
