/*
 * Writes a diagram as a web page folder: the page, its scripts and an img folder of pictures.
 * Shapes of elevations and text boxes are first collected from the scene into lists; the scripts
 * and then the pictures are written from those same lists. A picture's number is its index in the
 * list, so the order must not change in between. The first failure ends the export with a reason
 * and leaves the files already written in place.
 */
#include "webgl/webgl_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/diagram_records.h"
#include "meshes/image_record.h"
#include "meshes/mesh_group.h"
#include "meshes/mesh_group_library.h"
#include "model/diagram.h"
#include "model/object_ids.h"
#include "webgl/webgl_page.h"
#include "webgl/webgl_script.h"

namespace topo {

namespace {

using namespace webgl;

// Pads to at least three digits: 7 becomes "007", while 1234 keeps all four.
std::string number3(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.3i", n);
  return buffer;
}

// File names are relative to the export folder. A step that fails stores its reason and returns
// false, and callers pass the false on at once, so the reason belongs to the first failure. The
// source is held by reference and must outlive the writer.
class Writer {
 public:
  Writer(const std::string& folder, const WebGLExportSource& source, std::string* reason)
      : folder_(folder), source_(source), reason_(reason) {}

  bool fail(const std::string& why) {
    if (reason_) *reason_ = why;
    return false;
  }

  // Creates the folder when it is missing; anything else under that name fails.
  bool makeFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return true;
      return fail(path + " is not a folder");
    }
    // Creates one level only, so the parent must exist already; the export folder therefore has to
    // be made before the img folder inside it.
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    return fail("cannot create " + path + ": " + std::strerror(errno));
  }

  // The two texts follow each other in one file, which lets generated data precede fixed script
  // code. An existing file of that name is replaced.
  bool writeText(const std::string& name, const std::string& first, const std::string& second = std::string()) {
    const std::string path = folder_ + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + path);
    out.write(first.data(), static_cast<std::streamsize>(first.size()));
    out.write(second.data(), static_cast<std::streamsize>(second.size()));
    // Closing flushes what is still buffered, so a full disk can show up only here. That is why
    // the stream is tested again afterwards.
    out.close();
    if (!out) return fail("cannot write " + path);
    return true;
  }

  bool copyFile(const std::string& from, const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return fail("cannot read " + from);
    std::stringstream s;
    s << in.rdbuf();
    if (in.bad()) return fail("cannot read " + from);
    return writeText(name, s.str());
  }

  // Takes over the caller's reference and drops it whether or not writing succeeds, so the image
  // must not be used after the call. A null image counts as a failure.
  bool writeImage(irr::video::IImage* image, const std::string& name) {
    if (!image) return fail("no picture for " + name);
    const std::string path = folder_ + "/" + name;
    const bool ok = source_.driver->writeImageToFile(image, irr::io::path(path.c_str()));
    image->drop();
    if (!ok) return fail("cannot write " + path);
    return true;
  }

  // A picture the viewer needs although the diagram has none for it: one white pixel, so that
  // the page never waits for a file that will not come.
  bool writePlaceholder(const std::string& name) {
    irr::video::IImage* image =
        source_.driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(1, 1));
    if (image) image->fill(irr::video::SColor(255, 255, 255, 255));
    return writeImage(image, name);
  }

  bool writePixels(const ImageData& data, const std::string& name) {
    // Invalid picture data or a format beyond A8R8G8B8 does not stop the export; the placeholder
    // takes its place.
    if (!isValidImage(data) || data.format > irr::video::ECF_A8R8G8B8) return writePlaceholder(name);
    // With both flags false Irrlicht copies the pixels and leaves the original memory alone, so
    // the cast only satisfies the parameter type and the stored picture stays unchanged.
    irr::video::IImage* image = source_.driver->createImageFromData(
        static_cast<irr::video::ECOLOR_FORMAT>(data.format),
        irr::core::dimension2du(static_cast<irr::u32>(data.width), static_cast<irr::u32>(data.height)),
        const_cast<uint8_t*>(data.pixels.data()), false, false);
    return writeImage(image, name);
  }

  // A driver texture read back (a painted text box); one without readable pixels (the NULL
  // driver keeps none) is written as the placeholder.
  bool writeTexture(irr::video::ITexture* texture, const std::string& name) {
    if (!texture || texture->getSize().Width == 0 || texture->getSize().Height == 0) return writePlaceholder(name);
    irr::video::IImage* read = source_.driver->createImage(texture, irr::core::position2di(0, 0), texture->getSize());
    // Locking serves as a test for readable pixels. The image read back is dropped on this path
    // too, since nothing else will release it.
    if (!read || !read->lock()) {
      if (read) read->drop();
      return writePlaceholder(name);
    }
    read->unlock();
    // Converted to 32-bit colour with alpha before saving, whatever format the texture came back
    // in.
    irr::video::IImage* argb = source_.driver->createImage(irr::video::ECF_A8R8G8B8, read->getDimension());
    if (argb) read->copyTo(argb);
    read->drop();
    return writeImage(argb, name);
  }

  // Names combine prefix and texture index: texture 5 of group 2 becomes img/img_002_005.png.
  // Stored picture data is preferred, and the driver's texture is read back only when there is
  // none. A missing group counts as success.
  bool writeGroupTextures(const MeshGroup* group, const std::string& prefix) {
    if (!group) return true;
    for (size_t t = 0; t < group->textures.size(); ++t) {
      const GroupTexture& texture = group->textures[t];
      const std::string name = "img/" + prefix + "_" + number3(static_cast<int>(t)) + ".png";
      const bool ok = texture.image.empty() ? writeTexture(texture.texture, name) : writePixels(texture.image, name);
      if (!ok) return false;
    }
    return true;
  }

 private:
  std::string folder_;
  const WebGLExportSource& source_;
  std::string* reason_;
};

// The first two buffers of the mesh node with this identifier; false without one.
bool shapeOf(irr::scene::ISceneManager* scene, int32_t id, ExportBuffer (&buffers)[2],
             irr::video::ITexture** texture = nullptr) {
  if (!scene) return false;
  irr::scene::ISceneNode* node = scene->getSceneNodeFromId(id);
  // The type is checked before the cast below, because an identifier alone does not prove that the
  // node carries a mesh.
  if (!node || node->getType() != irr::scene::ESNT_MESH) return false;
  irr::scene::IMesh* mesh = static_cast<irr::scene::IMeshSceneNode*>(node)->getMesh();
  if (!mesh || mesh->getMeshBufferCount() == 0) return false;
  // A mesh with a single buffer leaves the second entry as the caller supplied it.
  for (irr::u32 k = 0; k < 2 && k < mesh->getMeshBufferCount(); ++k)
    if (const irr::scene::IMeshBuffer* b = mesh->getMeshBuffer(k)) buffers[k] = bufferFrom(*b);
  if (texture) *texture = node->getMaterialCount() > 0 ? node->getMaterial(0).getTexture(0) : nullptr;
  return true;
}

}  // namespace

bool exportWebGL(const std::string& folderPath, const WebGLExportSource& source, std::string* reason) {
  if (!source.diagram || !source.driver) {
    if (reason) *reason = "no diagram or no driver to write pictures with";
    return false;
  }
  // Trailing slashes go, so "/tmp/site//" becomes "/tmp/site", but a lone "/" is kept.
  std::string folder = folderPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  Writer w(folder, source, reason);
  const Diagram& d = *source.diagram;

  // The shapes of elevations and text boxes, in slot order; records without a node take no index.
  // Their nodes carry the identifier of their slot (the stored one is not trusted).
  std::vector<ExportedElevation> elevations;
  // Slot and list index can differ. With slots 0 and 2 filled and 1 empty, the record in slot 2 is
  // looked up under the base plus 2 but exported as index 1.
  for (size_t slot = 0; slot < d.elevations.size(); ++slot) {
    const auto& e = d.elevations[slot];
    if (!e) continue;
    ExportedElevation out;
    if (!shapeOf(source.scene, static_cast<int32_t>(ElevationIdBase + slot), out.buffers)) continue;
    out.record = e.get();
    // Decided once and kept in the list, so that the data script and the later picture loop work
    // from the same answer.
    out.customTexture = e->usesCustomTexture() && e->hasCustomTexture && isValidImage(e->customImage);
    elevations.push_back(std::move(out));
  }
  std::vector<ExportedText> texts;
  std::vector<irr::video::ITexture*> textTextures;
  for (size_t slot = 0; slot < d.textElements.size(); ++slot) {
    const auto& t = d.textElements[slot];
    if (!t) continue;
    ExportedText out;
    irr::video::ITexture* texture = nullptr;
    if (!shapeOf(source.scene, static_cast<int32_t>(TextElementIdBase + slot), out.buffers, &texture)) continue;
    out.record = t.get();
    texts.push_back(std::move(out));
    // Added together with the text above, so both lists share one index; a null texture is kept
    // too and becomes a placeholder later.
    textTextures.push_back(texture);
  }

  if (!w.makeFolder(folder)) return false;
  if (!w.writeText("index.html", webgl::pageHtml())) return false;
  if (!w.writeText("glMatrix-0.9.5.min.js", webgl::matrixLibrary())) return false;
  if (!w.writeText("webgl.js", diagramData(d, source.library, elevations, texts), webgl::inputScript())) return false;

  if (!w.makeFolder(folder + "/img")) return false;
  if (!w.writeText("meshgroups.js", meshGroupsData(source.library), webgl::viewerCode())) return false;
  const MeshGroupLibrary* library = source.library;
  // A missing library is allowed: its script is still written, and only the group pictures are
  // left out.
  if (library) {
    if (!w.writeGroupTextures(library->globalGroup(), "gimg")) return false;
    if (!w.writeGroupTextures(library->snmpGroup(), "simg")) return false;
    for (int g = 0; g < library->groupCount(); ++g)
      if (!w.writeGroupTextures(library->group(g), "img_" + number3(g))) return false;
  }
  const std::string& install = source.installPath;
  if (!w.copyFile(install + "/fonts/fontwebgl.png", "img/fontwebgl.png")) return false;
  for (int k = 0; k < 4; ++k)
    if (!w.copyFile(install + "/bitmaps/floor" + std::to_string(k) + ".png", "img/floor_" + number3(k) + ".png"))
      return false;
  // The viewer loads floor texture 4 whatever the diagram uses; without a picture of its own
  // the diagram gets the first ground picture there.
  if (source.customFloor && isValidImage(*source.customFloor)) {
    if (!w.writePixels(*source.customFloor, "img/floor_004.png")) return false;
  } else if (!w.copyFile(install + "/bitmaps/floor0.png", "img/floor_004.png")) {
    return false;
  }
  if (!w.copyFile(install + "/bitmaps/elevation.png", "img/elevb.png")) return false;

  // Numbers follow the list and may have gaps: with custom pictures on elevations 0 and 2 only,
  // et_000.png and et_002.png are written.
  for (size_t i = 0; i < elevations.size(); ++i)
    if (elevations[i].customTexture &&
        !w.writePixels(elevations[i].record->customImage, "img/et_" + number3(static_cast<int>(i)) + ".png"))
      return false;
  // Unlike elevations, each exported text gets a picture, so these numbers run without gaps.
  for (size_t i = 0; i < texts.size(); ++i)
    if (!w.writeTexture(textTextures[i], "img/tt_" + number3(static_cast<int>(i)) + ".png")) return false;
  return true;
}

}  // namespace topo
