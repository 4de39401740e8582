// HTTPS peers are verified: a local server with a self-signed certificate must be
// refused, never read.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

// A one-hour certificate for 127.0.0.1, signed by its own key.
bool writeSelfSignedCertificate(const std::filesystem::path& certPath, const std::filesystem::path& keyPath) {
  // Both allocations are tested together further down rather than returned on early, so each path
  // reaches the two frees at the end, which accept null.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The offsets are seconds from the current time: valid from now, expiring 3600 s later.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // This points into the certificate itself, so adding the entry edits the subject in place.
    // Setting the same name as issuer is what makes the certificate self-issued.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers the fields set above. The call returns the
    // signature's length, or 0 on failure.
    ok = X509_sign(cert, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* c = std::fopen(certPath.c_str(), "wb");
    FILE* k = std::fopen(keyPath.c_str(), "wb");
    // The chain stops at the first failure, so neither file is written unless both opened. The
    // null cipher leaves the key unencrypted, and the server needs no password.
    ok = c && k && PEM_write_X509(c, cert) &&
         PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

TEST(HttpTls, SelfSignedPeerIsRefused) {
  eng::log::setEcho(false);
  testing_support::TempDir dir;
  ASSERT_TRUE(writeSelfSignedCertificate(dir / "cert.pem", dir / "key.pem"));
  httplib::SSLServer server((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  // The handler writes this on the server's thread. It is read after the join below, so a plain
  // bool is enough.
  bool served = false;
  server.Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
    served = true;
    res.set_content("secret", "text/plain");
  });
  // Binding before the thread starts makes the port known here, while the blocking listen call
  // runs elsewhere.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);

  eng::Engine engine;
  auto req = eng::HttpClient::of(engine).get("https://127.0.0.1:" + std::to_string(port) + "/secret");
  for (int i = 0; i < 4000 && !req->isDone(); ++i) {
    engine.frame(1.0 / 60.0);
    std::this_thread::sleep_for(2ms);
  }
  // The server is stopped and joined before the first assertion on the request: a failed ASSERT
  // returns at once, and destroying a joinable std::thread ends the program.
  server.stop();
  thread.join();

  ASSERT_TRUE(req->isDone());
  EXPECT_EQ(req->outcome(), eng::HttpOutcome::ConnectionError);
  // The outcome alone could also mean that nothing was listening, so the message has to name the
  // certificate.
  EXPECT_NE(req->error().find("certificate"), std::string::npos) << req->error();
  EXPECT_EQ(req->text(), "");
  EXPECT_FALSE(served);
}

}  // namespace
