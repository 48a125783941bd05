// The [Network] settings of Endpoints.ini and the pacer that spaces the requests to one engine.
#include "config/RunSettings.h"
#include "engine/EnginePace.h"
#include "engine/EventWait.h"
#include "engine/NetworkSetup.h"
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
        NetworkSettings settings = readNetworkSettings(path);
        faults = settings.faults;
        return settings;
    }
    void TearDown() override {
        applyNetworkSettings({});
        // The readers return their faults; showing them is the window's and the command line's.
        EXPECT_TRUE(recorder.Texts().isEmpty()) << recorder.Texts().join(u'\n').toStdString();
    }
    QStringList Texts() const {
        QStringList texts;
        for (const SettingsFault& fault : faults)
            texts << fault.text;
        return texts;
    }

    QTemporaryDir dir;
    test::MessageRecorder recorder;
    SettingsFaults faults;
};

TEST_F(NetworkIni, DefaultsWithoutTheGroupOrTheFile) {
    EXPECT_FALSE(readNetworkSettings(dir.filePath(QStringLiteral("absent.ini"))).proxy);
    const NetworkSettings settings = Read("[Endpoints]\nBing=http://127.0.0.1:1\n");
    EXPECT_FALSE(settings.proxy);
    EXPECT_EQ(settings.delayMs, 0);
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(NetworkIni, ValuesAreRead) {
    const NetworkSettings settings = Read("[Network]\nProxy=socks5://10.0.0.1:1080\nDelayMs=2500\n");
    ASSERT_TRUE(settings.proxy);
    EXPECT_EQ(settings.proxy->type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(settings.delayMs, 2500);
    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(NetworkIni, UnusableValuesAreReportedOnceEachAndIgnored) {
    const NetworkSettings settings = Read("[Network]\nProxy=http://a,b:1\nDelayMs=-5\n");
    EXPECT_FALSE(settings.proxy);
    EXPECT_EQ(settings.delayMs, 0);
    ASSERT_EQ(Texts().size(), 2);
    EXPECT_TRUE(Texts()[0].contains(QStringLiteral("Proxy=http://a,b:1")));
    EXPECT_TRUE(Texts()[1].contains(QStringLiteral("DelayMs=-5")));
    EXPECT_EQ(faults[0].kind, SettingsFaultKind::Proxy);
    EXPECT_EQ(faults[1].kind, SettingsFaultKind::DelayMs);
    EXPECT_EQ(Read("[Network]\nDelayMs=600001\n").delayMs, 0);
}

struct ProxyPoolCase {
    const char* name;
    QByteArray group;       // the lines after [Network]
    QStringList hostsPorts; // the pool taken, "host:port" each
    const char16_t* said;   // part of the one message; null: no message
};

class ProxyPoolSetting : public NetworkIni, public ::testing::WithParamInterface<ProxyPoolCase> {};

TEST_P(ProxyPoolSetting, ValuesAndMistakes) {
    const ProxyPoolCase& c = GetParam();
    const NetworkSettings settings = Read("[Network]\n" + c.group);
    QStringList pool;
    for (const QNetworkProxy& proxy : settings.proxyPool)
        pool << proxy.hostName() + u':' + QString::number(proxy.port());
    EXPECT_EQ(pool, c.hostsPorts);
    if (!c.said) {
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(Texts().size(), 1) << Texts().join(u'\n').toStdString();
    EXPECT_TRUE(Texts()[0].contains(QString::fromUtf16(c.said))) << Texts()[0].toStdString();
}

const ProxyPoolCase kProxyPools[] = {
    {"absent", "DelayMs=1\n", {}, nullptr},
    {"empty", "Proxies=\n", {}, nullptr},
    {"commas_and_spaces", "Proxies=http://a:1, http://b:2  socks5://c:3\n", {"a:1", "b:2", "c:3"}, nullptr},
    {"one", "Proxies=http://10.0.0.1:3128\n", {"10.0.0.1:3128"}, nullptr},
    {"one_bad_spoils_the_key", "Proxies=http://a:1, ftp://b:2\n", {}, u"[Network] Proxies (第 2 行)"},
    {"repeated_last_counts",
     "Proxies=http://a:1\nProxies=http://b:2\n",
     {"b:2"},
     u"[Network] Proxies (第 3 行): 重复的键 (第 2 行已有)"},
};

INSTANTIATE_TEST_SUITE_P(Files, ProxyPoolSetting, ::testing::ValuesIn(kProxyPools),
                         [](const auto& info) { return std::string(info.param.name); });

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
    ASSERT_EQ(Texts().size(), 1) << Texts().join(u'\n').toStdString();
    EXPECT_TRUE(Texts()[0].contains(dir.filePath(QStringLiteral("Endpoints.ini"))));
    EXPECT_TRUE(Texts()[0].contains(QString::fromUtf16(c.said))) << Texts()[0].toStdString();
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
    EXPECT_EQ(enginesSideBySide(path, &faults), c.sideBySide);
    if (!c.said) {
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();
        return;
    }
    ASSERT_EQ(Texts().size(), 1) << Texts().join(u'\n').toStdString();
    EXPECT_TRUE(Texts()[0].contains(path));
    EXPECT_TRUE(Texts()[0].contains(QString::fromUtf16(c.said))) << Texts()[0].toStdString();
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
    EXPECT_EQ(EnginePace::requestDelay(), 40ms);

    // Without a proxy of its own the program follows the system's settings again.
    applyNetworkSettings({});
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());
    EXPECT_EQ(EnginePace::requestDelay(), 0ms);
}

TEST(EnginePace, TakesTheDelayOfEndpointsIniWhenMade) {
    EnginePace::setRequestDelay(40ms);
    EXPECT_EQ(EnginePace().delay(), 40ms);
    EnginePace::setRequestDelay(0ms);
    EXPECT_EQ(EnginePace().delay(), 0ms);
}

TEST(EnginePace, ThePauseCountsFromTheEndOfTheRequest) {
    EnginePace pace(100ms);
    const StopFlag stop{false};
    const auto start = EnginePace::Clock::now();
    ASSERT_TRUE(pace.waitTurn(stop)); // the first request goes at once
    EXPECT_LT(EnginePace::Clock::now() - start, 100ms);
    std::this_thread::sleep_for(80ms); // the page takes its time
    const auto ended = EnginePace::Clock::now();
    pace.requestEnded();
    ASSERT_TRUE(pace.waitTurn(stop));
    EXPECT_GE(EnginePace::Clock::now() - ended, 100ms);
}

TEST(EnginePace, TheEnginesOwnPauseAndTheDelayTakeTheLonger) {
    struct Case {
        const char* name;
        std::chrono::milliseconds delay;
        std::chrono::milliseconds ownPause;
        std::chrono::milliseconds atLeast;
    };
    const Case cases[] = {
        {"no pause at all", 0ms, 0ms, 0ms},
        {"the delay alone", 120ms, 0ms, 120ms},
        {"the engine's own pause is longer", 50ms, 150ms, 150ms},
        {"the delay is longer", 150ms, 60ms, 150ms},
    };
    const StopFlag stop{false};
    for (const Case& c : cases) {
        EnginePace pace(c.delay);
        ASSERT_TRUE(pace.waitTurn(stop));
        const auto ended = EnginePace::Clock::now();
        pace.requestEnded(c.ownPause);
        ASSERT_TRUE(pace.waitTurn(stop)) << c.name;
        const auto waited = EnginePace::Clock::now() - ended;
        EXPECT_GE(waited, c.atLeast) << c.name;
        EXPECT_LT(waited, c.atLeast + 400ms) << c.name;
    }
}

TEST(EnginePace, NoDelayNeverWaits) {
    EnginePace pace(0ms);
    const StopFlag stop{false};
    const auto start = EnginePace::Clock::now();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(pace.waitTurn(stop));
        pace.requestEnded();
    }
    EXPECT_LT(EnginePace::Clock::now() - start, 100ms);
}

TEST(EnginePace, AStopFromAnotherThreadEndsTheWaitWithoutATurn) {
    EnginePace pace(10s);
    StopFlag stop{false};
    ASSERT_TRUE(pace.waitTurn(stop));
    pace.requestEnded();
    // The stop comes from another thread, as the window's Stop reaches a worker: it wakes the sleeping wait.
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(150ms);
        stop = true;
    });
    const auto start = EnginePace::Clock::now();
    EXPECT_FALSE(pace.waitTurn(stop));
    const auto waited = EnginePace::Clock::now() - start;
    stopper.join();
    EXPECT_GE(waited, 140ms);
    EXPECT_LT(waited, 2s);
    // A stop already set gives no turn at all.
    EXPECT_FALSE(pace.waitTurn(stop));
}

} // namespace
} // namespace quorvane
