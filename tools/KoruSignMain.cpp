// koru-sign: signs a client executable with the maker's Ed25519 key so that a running updater accepts
// it as its replacement, and checks such a signature.
//
//   koru-sign --key KEY.pem FILE                 sign FILE in place (a trailer already there is replaced)
//   koru-sign --verify [--pubkey HEX] FILE       check FILE against HEX, or the key this build accepts
//
// Exit status: 0 signed or valid, 1 not signed or not valid, 2 wrong usage.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "BuildConfig.h"
#include "platform/os/CodeSignature.h"

namespace {

int Usage() {
  std::fputs(
      "usage: koru-sign --key KEY.pem FILE\n"
      "       koru-sign --verify [--pubkey HEX] FILE\n"
      "Signs FILE with the Ed25519 private key in KEY.pem, or checks its signature against the raw\n"
      "public key HEX (64 hexadecimal digits; default: the key this build accepts).\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> key, pubkey, file;
  bool verify = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    }
    if (arg == "--verify") {
      verify = true;
    } else if ((arg == "--key" || arg == "--pubkey") && i + 1 < argc) {
      (arg == "--key" ? key : pubkey) = argv[++i];
    } else if (!arg.starts_with("--") && !file) {
      file = std::string(arg);
    } else {
      return Usage();
    }
  }
  if (!file || (verify ? key.has_value() : (!key || pubkey))) return Usage();

  if (verify) {
    bool valid = VerifyCodeSignature(*file, pubkey ? *pubkey : std::string(KORU_SIGNING_PUBLIC_KEY_HEX));
    std::printf("%s: %s\n", file->c_str(), valid ? "signature valid" : "signature NOT valid");
    return valid ? 0 : 1;
  }

  std::optional<std::string> publicKey = PublicKeyHexOfPrivateKey(*key);
  if (!publicKey) {
    std::fprintf(stderr, "koru-sign: %s is not a readable Ed25519 private key in PEM form\n", key->c_str());
    return 1;
  }
  if (!SignFile(*file, *key)) {
    std::fprintf(stderr, "koru-sign: could not sign %s\n", file->c_str());
    return 1;
  }
  std::printf("%s: signed with public key %s\n", file->c_str(), publicKey->c_str());
  return 0;
}
