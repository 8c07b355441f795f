/*
 * Loads the two sample bodies, builds the installation notice, and sends the sample requests
 * through a caller-supplied submit function. InstallCaCertificate runs the window's steps in a
 * fixed order and starts the sample traffic only on the first installation. SampleTrafficThread
 * checks a shared cancel flag between requests.
 */
#include "shell/core/certificate_install.h"

#include <algorithm>
#include <optional>

#include "platform/resources.h"
#include "platform/url_split.h"
#include "platform/web_request.h"

namespace velmora::ui {

std::string LoadSamplesResource(int id) {
    const char* name = id == kJsonSampleResource  ? "samples/235.json"
                       : id == kXmlSampleResource ? "samples/236.xml"
                                                  : nullptr;
    if (name == nullptr) return {};
    const auto bytes = platform::FindResource(name);
    if (!bytes) return {};
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // When the resource holds no NUL, find returns npos and min keeps the whole text; bytes
    // "ab\0c" are cut to "ab".
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

std::string CertificateInstalledText(const std::string& certificatePath) {
    return std::string("The root certificate \"") + kCaCertificateName +
           "\" was installed. HTTPS traffic can now be inspected.\n\nThe certificate file was saved to:\n" +
           certificatePath;
}

void SendSampleRequest(const std::string& base, const std::string& path, const std::string& method,
                       const std::string& body, const std::string& headers, const SampleSubmit& submit) {
    // An empty base means the online services are off; without a submit function there is nothing
    // to call.
    if (base.empty() || !submit) return;
    const std::optional<platform::UrlParts> parts = platform::SplitUrl(base);
    // A base that cannot be split into URL parts is dropped as well, so only a parsed,
    // non-reserved host is ever contacted.
    if (!parts || platform::IsReservedHostName(parts->host)) return;
    tools::SubmitJob job;
    job.Url = base + path;
    job.Method = method;
    job.Headers = headers;
    job.Body = body;
    // The header describes mode 2 as requiring HTTP/2.
    job.ProtocolMode = 2;
    submit(job);
}

void SampleTrafficThread(const std::string& base, const std::string& userAgent, const SampleSubmit& submit,
                         const std::atomic<bool>& cancel) {
    const std::string ua = "User-Agent: " + userAgent;
    struct Sample {
        const char* path;
        const char* method;
        std::string body;
        std::string headers;
    };
    // Both bodies are loaded once, before any request goes out; a missing resource leaves an empty
    // body that is still POSTed.
    const Sample samples[] = {
        {"/samples/json", "POST", LoadSamplesResource(kJsonSampleResource), "Content-Type: application/json\r\n" + ua},
        {"/samples/xml", "POST", LoadSamplesResource(kXmlSampleResource), "Content-Type: application/xml\r\n" + ua},
        {"/samples/html", "GET", {}, {}},
        {"/samples/css", "GET", {}, {}},
        {"/samples/js", "GET", {}, {}},
        {"/samples/png", "GET", {}, {}},
    };
    for (const Sample& sample : samples) {
        // The flag is read only before each request, so a request already being submitted runs to
        // its end.
        if (cancel.load()) return;
        SendSampleRequest(base, sample.path, sample.method, sample.body, sample.headers, submit);
    }
}

bool InstallCaCertificate(const CertificateInstallSteps& steps) {
    // This is read before markInstalled; reading it afterwards would always report installed, and
    // the box and samples would never appear.
    const bool wasInstalled = steps.isInstalled();
    steps.markInstalled();
    steps.sendInstallCommand();
    steps.publishRules();
    if (!wasInstalled) {
        ModalRequest box;
        box.kind = ModalKind::StandardBox;
        box.text = CertificateInstalledText(steps.certificatePath());
        box.iconKind = MB_ICONINFORMATION;
        steps.runModal(box);
        // This runs after runModal returns, so the samples start only once the box is closed.
        steps.startSampleTraffic();
    }
    steps.storeUsageStat();
    return true;
}

}  // namespace velmora::ui
