#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "meshes/image_record.h"

// The diagram file (".t2d"): everything needed to show a diagram again on another machine, in
// one little-endian binary file. Saving writes version 230; opening reads every version from 201
// on and fills what older versions lack with defaults. Records only: no scene node is built
// here, the application builds them after a successful read.
namespace topo {

class ByteReader;
class ByteWriter;
class MeshGroupLibrary;
struct Diagram;
struct GraphicsContext;

constexpr int kDiagramFileVersion = 230;
constexpr const char* kDiagramExtension = ".t2d";
constexpr const char* kBackupExtension = ".bck";

// The versions a diagram file may carry, oldest first.
extern const int kDiagramFileVersions[8];  // 201, 204, 205, 209, 211, 212, 213, 230

// The texts `loadStatus` holds: before each stage the text that stays when that stage fails.
extern const char* const kStatusUnableToOpen;      // "UNABLE TO OPEN FILE"
extern const char* const kStatusVersionMismatch;   // "FILE VERSION MISMATCH"
extern const char* const kStatusMeshGroupError;    // "MESHGROUP LOAD ERROR"
extern const char* const kStatusCorrupted;         // "FILE CORRUPTED"
extern const char* const kStatusTerrainCorrupted;  // "TERRAIN DATA CORRUPTED"
extern const char* const kStatusFinished;          // "FINISHED"

// The custom floor image the application holds: its file name (the part shown in the terrain
// window) and its pixels. A floor texture of 4 is saved only while one is held.
struct CustomFloorImage {
  std::string name;
  ImageData image;
  bool present() const { return isValidImage(image); }
};

// What a diagram file shares with the rest of the application.
struct DiagramFileContext {
  // The diagram's mesh groups: written as the file's mesh-group section and replaced by the
  // section read. Null: an empty section is written, and a read section is checked and dropped.
  MeshGroupLibrary* meshes = nullptr;
  // The application's custom floor image. Null: the diagram holds none.
  CustomFloorImage* floorImage = nullptr;
  // With a driver, a read floor image also becomes the application's custom floor texture.
  GraphicsContext* graphics = nullptr;
};

// The path a diagram is saved under: ".t2d" is appended when the path is shorter than 5
// characters or its fourth character from the end is not a dot.
std::string diagramFilePath(const std::string& path);

// Copies the file at path, when there is one, to path + ".bck" (replacing an older backup).
// A missing file is not an error. On failure `error` tells why.
bool backupFile(const std::string& path, std::string* error = nullptr);

// The whole file in memory. Writing applies the floor-texture rule (a texture of 4 without a
// custom floor image is written, and set in the diagram, as 0) and fails only when the mesh
// groups cannot be written.
bool writeDiagram(ByteWriter& out, Diagram& diagram, const DiagramFileContext& context);
// Reads into a new diagram, setting `loadStatus` before each stage. Returns false at the first
// damaged or missing value; the caller then discards the diagram (loadDiagram does that itself).
bool readDiagram(ByteReader& in, Diagram& diagram, const DiagramFileContext& context);

// Saves the diagram: extends the path, keeps the previous file as path + ".bck", writes the new
// file beside the old one and renames it into place, then stores the path as the diagram's
// fileName. On failure the previous file is left as it was and `error` holds a sentence for the
// user ("The diagram could not be saved ..."); the diagram's fileName is not changed.
bool saveDiagram(Diagram& diagram, const std::string& path, const DiagramFileContext& context,
                 std::string* error = nullptr);

// Opens a diagram file into `diagram`, which must be a new Diagram. On success `fileName` is the
// path and `loadStatus` "FINISHED". On failure `loadStatus` names the stage that failed and the
// diagram is emptied again (a new Diagram with that loadStatus), and the mesh groups read from
// the file are dropped, so the user is left with an empty, usable diagram.
bool loadDiagram(Diagram& diagram, const std::string& path, const DiagramFileContext& context);

// The message a failed save shows, built from the reason saveDiagram gave.
std::string saveFailureMessage(const std::string& path, const std::string& reason);

// Why opening the diagram at path failed, as one line for the user: the stage that failed (the
// loadStatus a failed loadDiagram left, for example "FILE VERSION MISMATCH"), and for a file that
// could not be opened at all what the system says about it ("UNABLE TO OPEN FILE (No such file
// or directory)").
std::string openFailureReason(const std::string& loadStatus, const std::string& path);

}  // namespace topo
