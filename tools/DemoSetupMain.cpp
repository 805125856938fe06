// koru-demo-setup: lays out the demo. A data folder for the reference server (a few hundred software
// files in nested folders, the reports' stylesheet, a registered user, the manual, a newer client) and
// a card as a tool would bring it (the program, a saved login, logs, the catalogue of an earlier
// update, files from that update of which some are stale).
//
//   koru-demo-setup --data DIR --card DIR --program FILE --client FILE --manual FILE
//
// Contents are deterministic, so two demos show the same figures.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "server/DataFolderBuilder.h"
#include "server/FileListReply.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSerial[] = "123456789";
constexpr char kPassword[] = "demo";

struct DemoFile {
  std::string path;     // card path, backslashes
  std::string content;  // the server's current content
  std::string stamp;
  int catalogueCheck = 0;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path OnCard(const fs::path& card, const std::string& cardPath) {
  std::string p = cardPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  return card / p;
}

// Text-like content of a given size, different for every seed.
std::string Content(std::uint32_t seed, std::size_t size) {
  static const char* kWords[] = {"sensor ", "value ", "0x1F ", "torque ", "PID ", "DTC ", "P0420 ", "CAN ", "\n"};
  std::string out;
  std::uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    out += kWords[x % 9];
  }
  out.resize(size);
  return out;
}

std::vector<DemoFile> SoftwareTree() {
  std::vector<DemoFile> files;
  const char* makes[] = {"Toyota", "Nissan", "Honda", "Mazda", "Subaru", "Suzuki"};
  std::uint32_t seed = 1;
  for (const char* make : makes) {
    for (int model = 1; model <= 40; ++model) {
      const std::string path = std::string("Data\\Vehicles\\") + make + "\\model-" + std::to_string(model) + ".dat";
      files.push_back({path, Content(seed, 1000 + (seed * 7919) % 30000), "20261201" + std::to_string(1000000 + seed).substr(1), 0});
      ++seed;
    }
  }
  for (int i = 1; i <= 40; ++i) {
    const std::string path = "Firmware\\module-" + std::to_string(i) + ".bin";
    files.push_back({path, Content(seed, 2000 + (seed * 104729) % 20000), "fw-2026.12-" + std::to_string(i), 1});
    ++seed;
  }
  for (int i = 1; i <= 20; ++i) {
    files.push_back({"Help\\en\\topic-" + std::to_string(i) + ".html", Content(seed, 500 + seed % 3000), "help-1", 0});
    ++seed;
  }
  files.push_back({"Reports\\table.css", "table { border-collapse: collapse; font: 10pt sans-serif; }\n"
                                        "th { background: #1f6fb2; color: white; }\n", "css-2026.12", 0});
  files.push_back({"readme.txt", "KORU-7 diagnostic software, December 2026 release.\n", "readme-3", 0});
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  for (const char* required : {"--data", "--card", "--program", "--client", "--manual"}) {
    if (!args.count(required)) {
      std::cerr << "usage: koru-demo-setup --data DIR --card DIR --program FILE --client FILE --manual FILE\n";
      return 2;
    }
  }
  try {
    const fs::path data = args["--data"], card = args["--card"];
    fs::remove_all(data);
    fs::remove_all(card);
    const std::vector<DemoFile> tree = SoftwareTree();

    koru::server::DataFolderBuilder server(data);
    server.AddUser(kSerial, kPassword);
    for (const auto& f : tree) server.AddFile(f.path, f.content, f.stamp, f.catalogueCheck);
    server.SetManual(Slurp(args["--manual"]), "manual_en.pdf");
    // The newer client, which the program fetches first and then runs in its place.
    server.SetClient(311, Slurp(args["--client"]), "koru-7");

    // The card after an earlier update: most files as they were then; every fifth data file has
    // changed on the server since; the firmware modules are judged by the earlier catalogue, which
    // holds an older stamp for every eighth module; some files are missing altogether.
    fs::create_directories(card);
    fs::copy_file(args["--program"], card / "koru-7");
    Spit(card / "pass.ini", std::string("serial=") + kSerial + "\r\r\npass=" + kPassword + "\r\r\n");
    std::vector<koru::server::FileListRecord> catalogue;
    for (size_t i = 0; i < tree.size(); ++i) {
      const DemoFile& f = tree[i];
      if (i % 11 == 10) continue;  // missing on the card
      const bool stale = f.catalogueCheck == 0 && i % 5 == 0;
      const std::string onCard = stale ? f.content.substr(0, f.content.size() / 2) + "(older release)" : f.content;
      if (f.path == "Reports\\table.css") {
        Spit(OnCard(card, f.path), "table { font: 9pt serif; }\n");
        continue;
      }
      Spit(OnCard(card, f.path), onCard);
      koru::server::FileListRecord record;
      record.path = f.path;
      record.size = static_cast<std::uint32_t>(onCard.size());
      record.md5 = koru::server::Md5Of(onCard);
      record.stamp = f.catalogueCheck && i % 8 == 0 ? std::string("fw-2025.06") : f.stamp;
      record.catalogueCheck = static_cast<std::uint8_t>(f.catalogueCheck);
      catalogue.push_back(record);
    }
    // Reports written by the tool, each with the stylesheet of its day.
    for (const char* report : {"Reports\\2026-11\\table.css", "Reports\\2026-12\\table.css"})
      Spit(OnCard(card, report), "table { font: 9pt serif; }\n");
    Spit(OnCard(card, "Reports\\2026-12\\scan-0001.html"), "<html><link rel=stylesheet href=table.css>...</html>\n");
    // "ver.dat" holds records in memory form: the wire form with the size in host order.
    std::string verDat;
    for (const auto& record : catalogue) {
      std::string wire = koru::server::EncodeFileRecord(record);
      std::memcpy(wire.data() + 248, &record.size, 4);
      verDat += wire;
    }
    Spit(card / "ver.dat", verDat);
    // The tool's logs, to be uploaded and cleared.
    Spit(card / "logs" / "engine.log", "2026-12-15 09:12:01 session start\n");
    Spit(card / "logs" / "2026" / "12" / "scan-0001.log", Content(9001, 4000));
    Spit(card / "logs" / "2026" / "12" / "scan-0002.log", Content(9002, 6000));
    std::cout << tree.size() << " files on the server, " << catalogue.size() << " records in the card's ver.dat\n";
  } catch (const std::exception& e) {
    std::cerr << "koru-demo-setup: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
