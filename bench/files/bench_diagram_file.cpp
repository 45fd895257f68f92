// Diagram file figures: save and open of a diagram of 10,000 elements and 10,000 connectors with
// five mesh groups. The open is measured at the record level (no scene nodes) and compared, in
// the same run, with reading the same bytes plainly. Prints figures only; nothing passes or fails.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "files/diagram_file.h"
#include "files/diagram_file_io.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "model/l3.h"
#include "platform/bytes.h"

// Live and peak bytes handed out by operator new, to see the memory a read needs. The benchmark
// runs on one thread: plain counters keep the counting from weighing on the figures of reads
// that allocate much (locked read-modify-writes cost more than a small allocation).
namespace {
// Both count the bytes callers asked for, without the 16-byte header that counted adds. The peak
// only rises by itself, so main sets it back to the live count before a measured step; peak minus
// that base is then what the step needed on top.
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

// Puts the size in front of the block so that release can subtract it even when delete is called
// without a size. The header takes 16 bytes, though the size needs fewer, so that the returned
// pointer keeps the 16-byte alignment malloc gives on common 64-bit platforms.
void* counted(size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  const int64_t now = g_live.load(std::memory_order_relaxed) + static_cast<int64_t>(n);
  g_live.store(now, std::memory_order_relaxed);
  if (now > g_peak.load(std::memory_order_relaxed)) g_peak.store(now, std::memory_order_relaxed);
  return static_cast<char*>(p) + 16;
}
// Takes only pointers that came from counted, since it steps back 16 bytes to find the size and
// the address malloc returned. Deleting null is legal in C++, so null must leave before that step.
void release(void* p) {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  g_live.store(g_live.load(std::memory_order_relaxed) - static_cast<int64_t>(*reinterpret_cast<size_t*>(base)),
               std::memory_order_relaxed);
  std::free(base);
}
}  // namespace

// These replace the global operators for the whole program. The plain, array and sized forms have
// to stay together: a block with a header freed by the library's own delete, or the reverse, would
// reach free at the wrong address. Memory that code takes straight from malloc is not counted.
void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace {

using namespace topo;
using V = irr::core::vector3df;
using Clock = std::chrono::steady_clock;

constexpr int kElements = 10000;
constexpr int kConnectors = 10000;
constexpr int kGroups = 5;
constexpr int kMeshesPerGroup = 20;
constexpr int kVerticesPerMesh = 240;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the process (user and system, page faults included): on a machine shared with
// other work it shows what a step costs where wall time also shows the waiting.
long minorFaults() {
  // The kernel's count runs from the start of the process, so callers take the difference of two
  // calls.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Makes a square picture of four bytes per pixel: 16,384 bytes for an icon of 64, 262,144 for a
// texture of 256. The seed shifts the first channel, so pictures with different seeds differ.
ImageData picture(int32_t size, uint8_t seed) {
  ImageData image;
  image.width = image.height = size;
  image.format = irr::video::ECF_A8R8G8B8;
  image.pixels.resize(static_cast<size_t>(size * size * 4));
  // A painted look rather than noise, as real textures compress.
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      uint8_t* p = &image.pixels[static_cast<size_t>((y * size + x) * 4)];
      // The integer division comes first, so the value rises by 16 every 8 pixels: with seed 0, x
      // = 20 gives 20 / 8 * 16 = 32. The cast wraps at 256, so the ramp starts again every 128
      // pixels.
      p[0] = static_cast<uint8_t>(seed + x / 8 * 16);
      p[1] = static_cast<uint8_t>(y / 8 * 16);
      // Dropping the low four bits leaves flat blocks of 16 by 16 pixels.
      p[2] = static_cast<uint8_t>((x ^ y) & 0xF0);
      p[3] = 255;
    }
  return image;
}

std::unique_ptr<MeshGroup> makeGroup(int g) {
  auto group = std::make_unique<MeshGroup>(nullptr, "Group " + std::to_string(g));
  for (int m = 0; m < kMeshesPerGroup; ++m) {
    Mesh& mesh = group->appendMesh();
    mesh.name = "Mesh " + std::to_string(m);
    mesh.mesh = EngineRef<irr::scene::SMesh>(new irr::scene::SMesh());
    auto* buffer = new irr::scene::SMeshBuffer();
    std::vector<irr::video::S3DVertex> vertices(kVerticesPerMesh);
    std::vector<irr::u16> indices;
    // Lays the vertices on a grid 10 wide and 24 high, so vertex 23 lands at x 3, y 2. Each vertex
    // but the last two starts a triangle with the two after it, which makes 238 triangles and 714
    // indices per mesh.
    for (int v = 0; v < kVerticesPerMesh; ++v) {
      vertices[v] = irr::video::S3DVertex(float(v % 10), float(v / 10), float(m), 0, 1, 0,
                                          irr::video::SColor(255, 200, 200, 200), float(v % 2), float(v % 3));
      if (v + 2 < kVerticesPerMesh) {
        indices.push_back(static_cast<irr::u16>(v));
        indices.push_back(static_cast<irr::u16>(v + 1));
        indices.push_back(static_cast<irr::u16>(v + 2));
      }
    }
    buffer->append(vertices.data(), static_cast<irr::u32>(vertices.size()), indices.data(),
                   static_cast<irr::u32>(indices.size()));
    mesh.mesh->addMeshBuffer(buffer);
    // addMeshBuffer took its own reference, so this gives up the one from new and leaves the mesh
    // as the owner.
    buffer->drop();
    mesh.textureIndex = 0;
    mesh.iconImage = picture(64, static_cast<uint8_t>(m));
    mesh.boxMin = V(-1, 0, -1);
    mesh.boxMax = V(1, 2, 1);
    mesh.hooks = {V(1, 1, 0), V(-1, 1, 0), V(0, 2, 0), V(0, 1, 1)};
    addIntegerField(mesh.dataDefinitions, "Ports", "24", "1", "48");
    addTextField(mesh.dataDefinitions, "Location", "Room 1", false, "1");
    addIPv4Field(mesh.dataDefinitions, "MGMT IPv4", "192.0.2.1/24");
  }
  group->appendTexture(picture(256, static_cast<uint8_t>(g)), "obj");
  return group;
}

// 10,000 elements with names and the mesh's data fields, every tenth a layer-3 device and every
// tenth a network, bound in pairs; 10,000 connectors with two bend points each.
void buildDiagram(Diagram& d, MeshGroupLibrary& library) {
  // The groups go in first because addElement is given the library along with a reference to one
  // of its meshes.
  for (int g = 0; g < kGroups; ++g) library.appendGroup(makeGroup(g));
  for (int i = 0; i < kElements; ++i) {
    // 5 divides 20, so the pairs of group and mesh repeat every 20 elements: element 23 takes mesh
    // 3 of group 3, as element 3 does. The elements thus use 20 of the 100 meshes, while the file
    // holds them all.
    const int32_t ref = meshRefOf(i % kGroups, i % kMeshesPerGroup);
    const int32_t slot = addElement(d, V(float(i % 100) * 4, 0, float(i / 100) * 4), V(0, float(i % 360), 0),
                                    V(1, 1, 1), Rgb{i % 256, 100, 200}, ref, &library);
    setElementName(d, slot, ("element-" + std::to_string(i)).c_str());
    if (i % 10 == 1) setElementL3Kind(d, slot, 2);
    if (i % 10 == 2) setElementL3Kind(d, slot, 1);
    // Each odd element is bound to the one before it, such as 7 to 6. This counts on addElement
    // handing out slots in sequence.
    if (i % 2 == 1) addStoredBinding(d, slot, 0, slot - 1, 1);
  }
  for (int i = 0; i < kConnectors; ++i) {
    // Spreads the far ends over the diagram: connector 1 runs from element 1 to element 10. The
    // ends would meet where 6i + 3 is a multiple of 10,000, which an odd number cannot be, so the
    // check below matters only if the counts or the formula change.
    const int32_t a = i % kElements, b = (i * 7 + 3) % kElements;
    if (a == b) continue;
    const int32_t c = addConnector(d, a, 2, b, 3, i % 4, Rgb{10, 20, 30}, 0.2f, V(), V());
    if (c < 0) continue;
    insertPoint(d, c, 0, V(1, 2, 3));
    insertPoint(d, c, 1, V(4, 5, 6));
    // Device-network pairs carry an interface.
    if (a % 10 == 1 && b % 10 == 2) {
      Connector* conn = liveConnector(d, c);
      createConnectorInterface(conn->l3Interface, conn, elementL3Device(d, a), elementL3Network(d, b));
    }
  }
}

// Takes a copy, so sorting leaves the caller's list in run order. The list must not be empty; an
// even count would give the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Builds the diagram once, times encoding and saving it, then in each round reads the last saved
// file in four ways: plainly, as records from memory, the mesh-group section alone, and through
// loadDiagram. The ratios at the end divide by the plain read.
int main(int argc, char** argv) {
  // --profile N: only reads the saved file into the records N times, for a profiler.
  const int profileRuns = argc > 2 && std::string(argv[1]) == "--profile" ? std::atoi(argv[2]) : 0;
  // The process id keeps two runs at the same time from writing to the same file.
  const std::string folder = std::filesystem::temp_directory_path() / ("t2d-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/bench.t2d";

  Diagram diagram;
  MeshGroupLibrary library;
  auto t = Clock::now();
  buildDiagram(diagram, library);
  std::printf("built diagram: %d element slots, %d connector slots, %d mesh groups in %.1f ms\n",
              diagram.elementSlotCount(), diagram.connectorSlotCount(), library.groupCount(), msSince(t));

  const DiagramFileContext context{&library, nullptr, nullptr};
  // An odd number of runs makes the median a measured value, the fifth of nine in order.
  constexpr int kRuns = 9;
  std::vector<double> encode, save, plain, parse, load, section;
  std::vector<double> plainCpu, parseCpu, loadCpu, sectionCpu;
  std::vector<uint8_t> bytes;
  for (int r = 0; r < (profileRuns > 0 ? 1 : kRuns); ++r) {
    t = Clock::now();
    ByteWriter out;
    writeDiagram(out, diagram, context);
    encode.push_back(msSince(t));
    t = Clock::now();
    std::string error;
    if (!saveDiagram(diagram, path, context, &error)) {
      std::printf("save failed: %s\n", error.c_str());
      return 1;
    }
    save.push_back(msSince(t));
  }
  // The file is read once and only the decoding repeats, each time into a new library and diagram,
  // so a profile is not filled with file reading.
  if (profileRuns > 0) {
    readWholeFile(path, bytes);
    for (int r = 0; r < profileRuns; ++r) {
      MeshGroupLibrary readLibrary;
      const DiagramFileContext readContext{&readLibrary, nullptr, nullptr};
      auto d = std::make_unique<Diagram>();
      ByteReader in(bytes);
      if (!readDiagram(in, *d, readContext)) return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
  }
  // Plain read of the same bytes (the file is in the page cache for both reads).
  int64_t plainPeak = 0, parsePeak = 0, loadPeak = 0;
  std::vector<double> plainFaults, parseFaults;
  size_t sectionBytes = 0;
  for (int r = 0; r < kRuns; ++r) {
    int64_t base = g_live.load();
    g_peak = base;
    t = Clock::now();
    double c = cpuMs();
    long faults = minorFaults();
    // Gives back the last round's buffer, so that each plain read has to allocate its memory again
    // instead of reusing it.
    bytes.clear();
    bytes.shrink_to_fit();
    readWholeFile(path, bytes);
    plain.push_back(msSince(t));
    plainCpu.push_back(cpuMs() - c);
    plainFaults.push_back(double(minorFaults() - faults));
    // From the second round on, the base still includes the buffer released above, so the growth
    // looks small. The maximum keeps the first round's figure, when the buffer was empty.
    plainPeak = std::max(plainPeak, g_peak.load() - base);

    {
      MeshGroupLibrary readLibrary;
      const DiagramFileContext readContext{&readLibrary, nullptr, nullptr};
      auto d = std::make_unique<Diagram>();
      // The base is taken after the empty library and diagram exist and with the file's bytes
      // still held, so the peak shows only what decoding adds. The block frees them after the
      // clocks are read, which keeps the teardown out of the times.
      base = g_live.load();
      g_peak = base;
      t = Clock::now();
      c = cpuMs();
      faults = minorFaults();
      ByteReader in(bytes);
      if (!readDiagram(in, *d, readContext)) {
        std::printf("read failed: %s\n", d->loadStatus.c_str());
        return 1;
      }
      parse.push_back(msSince(t));
      parseCpu.push_back(cpuMs() - c);
      parseFaults.push_back(double(minorFaults() - faults));
      parsePeak = std::max(parsePeak, g_peak.load() - base);
    }
    {
      // The mesh-group section alone (compiled meshes and their zlib-packed pictures).
      MeshGroupLibrary readLibrary;
      t = Clock::now();
      c = cpuMs();
      // The section starts three bytes into the file, and this reader skips straight to it. The
      // version is therefore passed as a constant, which fits because this same program has just
      // written the file.
      ByteReader in(bytes.data() + 3, bytes.size() - 3);
      readMeshGroupSection(in, readLibrary, kDiagramFileVersion);
      section.push_back(msSince(t));
      sectionCpu.push_back(cpuMs() - c);
      sectionBytes = in.position();
    }
    {
      MeshGroupLibrary readLibrary;
      const DiagramFileContext readContext{&readLibrary, nullptr, nullptr};
      auto d = std::make_unique<Diagram>();
      base = g_live.load();
      g_peak = base;
      t = Clock::now();
      c = cpuMs();
      if (!loadDiagram(*d, path, readContext)) {
        std::printf("load failed: %s\n", d->loadStatus.c_str());
        return 1;
      }
      load.push_back(msSince(t));
      loadCpu.push_back(cpuMs() - c);
      loadPeak = std::max(loadPeak, g_peak.load() - base);
    }
  }
  const double mib = 1024.0 * 1024.0;
  // The minimum is the run least disturbed by other work on the machine. Like median, it needs at
  // least one value.
  auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("file size                         %10.2f MiB (mesh-group section %.2f MiB)\n", bytes.size() / mib,
              sectionBytes / mib);
  std::printf("%-34s %10s %10s %10s %10s\n", "(ms)", "median", "fastest", "CPU median", "CPU fastest");
  // An empty CPU list leaves the last two columns blank, as for encoding and saving, where only
  // wall time is taken.
  auto row = [&](const char* what, const std::vector<double>& v, const std::vector<double>& cpu) {
    std::printf("%-34s %10.1f %10.1f", what, median(v), fastest(v));
    if (!cpu.empty()) std::printf(" %10.1f %10.1f", median(cpu), fastest(cpu));
    std::printf("\n");
  };
  row("encode to memory", encode, {});
  row("saveDiagram with backup and sync", save, {});
  row("plain read of the file", plain, plainCpu);
  row("readDiagram from memory", parse, parseCpu);
  row("  of which the mesh-group section", section, sectionCpu);
  row("loadDiagram (read + records)", load, loadCpu);
  std::printf("peak heap: plain read %.1f MiB, readDiagram %.1f MiB, loadDiagram %.1f MiB\n", plainPeak / mib,
              parsePeak / mib, loadPeak / mib);
  std::printf("page faults: plain read %.0f, readDiagram %.0f (medians)\n", median(plainFaults), median(parseFaults));
  // Divides the two medians rather than taking the median of each round's ratio: 30 ms against 10
  // ms prints 3.00.
  std::printf("loadDiagram / plain read          %10.2f x median, %.2f x fastest (target: within 5x)\n",
              median(load) / median(plain), fastest(load) / fastest(plain));
  std::printf("loadDiagram / plain read, CPU      %10.2f x median, %.2f x fastest\n",
              median(loadCpu) / median(plainCpu), fastest(loadCpu) / fastest(plainCpu));
  // An estimate, since the section is timed in a pass of its own and not inside loadDiagram. With
  // medians of 40 ms for the load, 25 for the section and 5 for the plain read, it prints (40 -
  // 25) / 5 = 3.00.
  std::printf("without the mesh-group section    %10.2f x median, %.2f x CPU median (records of elements and "
              "connectors)\n",
              (median(load) - median(section)) / median(plain),
              (median(loadCpu) - median(sectionCpu)) / median(plainCpu));
  std::printf("the mesh-group section alone      %10.2f x median, %.2f x CPU median (inflating its pictures)\n",
              median(section) / median(plain), median(sectionCpu) / median(plainCpu));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives this figure in KiB, so one division makes MiB. It covers the whole process,
  // building and saving the diagram included, unlike the heap peaks above.
  std::printf("peak resident memory of the run   %10.1f MiB\n", usage.ru_maxrss / 1024.0);
  // Setting KEEP to any value, even an empty one, leaves the folder in place for a look at the
  // file.
  if (!getenv("KEEP")) std::filesystem::remove_all(folder); else std::printf("kept %s\n", path.c_str());
  return 0;
}
