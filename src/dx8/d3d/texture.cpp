// Textures: the base texture, the standard texture with its level chain and
// uploads, and the ring of two.
#define GL_GLEXT_PROTOTYPES 1
#include "dx8/d3d/texture.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "dx8/core/dxerror.h"
#include "dx8/d3d/device.h"
#include "dx8/gl/glerrors.h"
#include "dx8/image/ddsformat.h"
#include "dx8/image/imageimporter.h"
#include "platform/settings/prefs.h"

namespace Quarn {
namespace {

// Keeps texture pixels in client memory and sends them to OpenGL: Upload sends everything to a
// texture in the current context, PrepareForUse sends again only what was modified since. The base
// texture has no pixels of its own and uploads a built-in image. The standard texture fills one
// raw block from a size or a file, or borrows a surface's pixels, and its level records point into
// that memory; its own surface borrows level 0, so scaling has to point it there again. The ring
// of two lets the game write one standard texture while the other is drawn, and takes over the
// name and scale of the drawn one.
QN_FILE_LOGGER(textureLog);

// Process-wide results of the system checks.
struct SystemChecks {
  bool done = false;
  bool clientStorage = false;
  bool storageHint = false;
  bool autoMipmaps = false;
  bool s3tc = false;
};
SystemChecks gChecks;

// Whether a file's picture is stretched over its power-of-two texture: any
// filter but none (0 counts as none).
bool stretchesToPowerOfTwo(Windows::DWORD filter) {
  // Only the low byte names the filter; mirror and dither flags lie above it. A triangle filter
  // with mirroring, 0x70004, gives 4 and stretches.
  const Windows::DWORD kind = filter & 0xFF;
  return kind != 0 && kind != Windows::D3DX_FILTER_NONE;
}

constexpr GLenum kUnpackClientStorage = 0x85B2;  // GL_UNPACK_CLIENT_STORAGE_APPLE
constexpr GLenum kTextureStorageHint = 0x85BC;   // GL_TEXTURE_STORAGE_HINT_APPLE
constexpr GLenum kStorageShared = 0x85BF;        // GL_STORAGE_SHARED_APPLE
constexpr int kDefaultImageSize = 128;

// The default image, made once.
const uint32_t* defaultImage() {
  static std::vector<uint32_t> image;
  if (image.empty()) {
    image.assign(kDefaultImageSize * kDefaultImageSize, 0xFF2222FFu);
    for (int i = 0; i < kDefaultImageSize; ++i) {
      image[i * kDefaultImageSize + i] = 0xFFFF2222u;
      image[i * kDefaultImageSize + (kDefaultImageSize - 1 - i)] = 0xFFFF2222u;
    }
    // The frame is drawn after the diagonals and covers their ends: the corner pixel is first
    // 0xFFFF2222, then 0xFF8888FF.
    for (int i = 0; i < kDefaultImageSize; ++i) {
      image[i] = image[(kDefaultImageSize - 1) * kDefaultImageSize + i] = 0xFF8888FFu;
      image[i * kDefaultImageSize] = image[i * kDefaultImageSize + kDefaultImageSize - 1] =
          0xFF8888FFu;
    }
  }
  return image.data();
}

// TGA files carry no magic number at their start, so the header is judged by its image type and a
// size that is not zero. The sizes are little-endian: bytes 0x80, 0x02 give 640.
bool isTgaHeader(const uint8_t* data, size_t size) {
  if (size < 18) return false;
  switch (data[2]) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
    case 32:
    case 33:
      break;
    default:
      return false;
  }
  const int width = data[12] | data[13] << 8;
  const int height = data[14] | data[15] << 8;
  return width > 0 && height > 0;
}

}  // namespace

// --- ID3DXTextureImp

ID3DXTextureImp::ID3DXTextureImp() {
  mDesc.Format = Windows::D3DFMT_A8R8G8B8;
  mDesc.Width = kDefaultImageSize;
  mDesc.Height = kDefaultImageSize;
}

ID3DXTextureImp::~ID3DXTextureImp() {
  if (mSurface) {
    // The game may still hold references to the surface; without this, a later lock or unlock
    // would call into the destroyed texture.
    mSurface->setOwningTexture(nullptr);
    mSurface->Release();
  }
}

void ID3DXTextureImp::Setup(IDirect3DDeviceImp* device, SetupData&) {
  if (!device) throw std::invalid_argument("texture without a device");
  mDevice = device;
}

Windows::HRESULT ID3DXTextureImp::GetLevelDesc(Windows::UINT level,
                                               Windows::D3DSURFACE_DESC* desc) {
  if (!desc) return kDxFail;
  *desc = Windows::D3DSURFACE_DESC{};
  // The caller's description is already cleared, so a wrong level leaves zeros in it.
  if (level != 0) return kDxFail;
  *desc = mDesc;
  return 0;
}

Windows::HRESULT ID3DXTextureImp::GetSurfaceLevel(Windows::UINT level,
                                                  Windows::IDirect3DSurface8** surface) {
  if (!surface || level != 0) return kDxFail;
  // Made at the first request and then kept. The texture holds one reference until its destructor,
  // and each caller gets another.
  if (!mSurface) {
    mSurface = new IDirect3DSurfaceImp;
    mSurface->SetKind(IDirect3DSurfaceImp::kTextureLevel);
    mSurface->SetFormat(mDesc.Format);
    // Comes before SetSize, which works out a byte size of its own only while this one is 0.
    mSurface->SetByteSize(mDesc.Size);
    mSurface->SetSize(mDesc.Width, mDesc.Height);
    mSurface->setOwningTexture(this);
  }
  mSurface->AddRef();
  *surface = mSurface;
  return 0;
}

void ID3DXTextureImp::GetSourceImageInfo(Windows::D3DXIMAGE_INFO* info) const {
  *info = Windows::D3DXIMAGE_INFO{};
  info->Width = mDesc.Width;
  info->Height = mDesc.Height;
}

void ID3DXTextureImp::Upload(const OurContext&) {
  // The description is made to match the built-in image, whatever size it gave before.
  mDesc.Width = kDefaultImageSize;
  mDesc.Height = kDefaultImageSize;
  mDesc.Format = Windows::D3DFMT_A8R8G8B8;
  const uint32_t* image = defaultImage();
  MakeName();
  glBindTexture(mTarget, mName);
  glTexParameteri(mTarget, GL_TEXTURE_MAX_LEVEL, 1);
  // A row length left over from another upload would shear the image.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  QN_GL_ERRORS("prep new");
  glTexImage2D(mTarget, 0, GL_RGBA, kDefaultImageSize, kDefaultImageSize, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, image);
  QN_GL_ERRORS("glTexImage2D");
}

// --- ID3DXStandardTextureImp

ID3DXStandardTextureImp::~ID3DXStandardTextureImp() {
  // Takes the borrowed level 0 away from an unlocked surface before the block is freed. The base
  // destructor only releases the surface, which may live on in the game's hands.
  if (mSurface) mSurface->setStore(nullptr, 0);
  freeRawData();
}

void ID3DXStandardTextureImp::freeRawData() {
  // Pixels borrowed from a surface are forgotten, not freed.
  if (mOwnsRaw) std::free(mRawData);
  mRawData = nullptr;
  mRawSize = 0;
  mOwnsRaw = 0;
}

// Needs a current OpenGL context. The first call decides for the whole process, as the results are
// not asked for again.
void ID3DXStandardTextureImp::SetupSystemChecks() {
  if (gChecks.done) return;
  gChecks = SystemChecks{};
  // Set before the preference is read, so a run that stops there also counts as done.
  gChecks.done = true;
  int extra = 1;
  if (Prefs* prefs = Prefs::instance()) prefs->get("debug", "ExtraRenderStuff", &extra, 1, true);
  // With the preference at 0 every feature stays off, S3TC included. Without preferences the
  // default of 1 lets the checks run.
  if (extra == 0) return;
  if (hasExtension("GL_APPLE_client_storage")) {
    textureLog.info("GL_APPLE_client_storage");
    gChecks.clientStorage = true;
  }
  if (hasExtension("GL_APPLE_texture_range")) {
    textureLog.info("GL_APPLE_texture_range");
    gChecks.storageHint = true;
  }
  if (hasExtension("GL_SGIS_generate_mipmap")) {
    textureLog.info("GL_SGIS_generate_mipmap");
    gChecks.autoMipmaps = true;
  }
  // Null without a current context. Automatic mipmaps are part of OpenGL from 1.4 on, so the
  // version alone is enough even where the extension is not listed.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && parseGLVersionNumber(version) >= 1.4f) {
    textureLog.info("GL_GENERATE_MIPMAP");
    gChecks.autoMipmaps = true;
  }
  if (hasExtension("GL_EXT_texture_compression_s3tc")) {
    textureLog.info("GL_EXT_texture_compression_s3tc");
    gChecks.s3tc = true;
  }
}

bool ID3DXStandardTextureImp::supportsS3TC() {
  SetupSystemChecks();
  return gChecks.s3tc;
}

void ID3DXStandardTextureImp::resetSystemChecksForTesting() {
  gChecks = SystemChecks{};
}

// Any other format leaves the three members as they were.
void ID3DXStandardTextureImp::SetupFormat(Windows::D3DFORMAT format) {
  if (format == Windows::D3DFMT_A8R8G8B8 || format == Windows::D3DFMT_X8R8G8B8) {
    mInternalFormat = GL_RGBA;
    mPixelFormat = GL_BGRA;
    mPixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
  }
}

void ID3DXStandardTextureImp::AllocRawData(size_t size) {
  // A borrowed block is dropped first, so the assertion below concerns only a block the texture
  // owns.
  if (!mOwnsRaw) {
    mRawData = nullptr;
    mRawSize = 0;
  }
  if (mRawData) {
    QN_assert_failed("mRawData == NULL && \"Raw buffer should only be alloc'd once\"", __FILE__,
                     __LINE__);
    freeRawData();
  }
  // malloc(0) may return null, which would be taken for a lack of memory.
  mRawData = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!mRawData) QN_THROW("No mem for raw data!", 0);
  mRawSize = size;
  mOwnsRaw = 1;
}

// Lays out all faces and levels in one block. Records of a face lie next to each other in mMips,
// and mFaces points at the first one of each face.
void ID3DXStandardTextureImp::AllocRawData(int bytesPerPixel, uint32_t width, uint32_t height,
                                           bool makeMips, int) {
  mMips.fill(MipRecord{});
  mFaces.fill(nullptr);
  mLevelCount = 0;
  uint64_t size = 0;
  uint32_t w = width, h = height;
  for (;;) {
    MipRecord& record = mMips[mLevelCount];
    record.width = w;
    record.height = h;
    record.rowBytes = static_cast<uint32_t>(bytesPerPixel) * w;
    // Both sides are rounded up to 4 for the sum, while the pixels are packed below, so the block
    // is never too small: 6 x 5 at 4 bytes reserves 8 * 8 * 4 = 256 bytes and uses 120.
    size += ((static_cast<uint64_t>(w) + 3) & ~3ull) * ((static_cast<uint64_t>(h) + 3) & ~3ull) *
            static_cast<uint64_t>(bytesPerPixel);
    ++mLevelCount;
    if (mLevelCount >= kMaxLevels || !makeMips || (w <= 1 && h <= 1)) break;
    w = dds::halve(w);
    h = dds::halve(h);
  }
  const int faces = faceCount();
  size *= static_cast<uint64_t>(faces);
  // The sum is kept in 64 bits so that it can be compared with size_t before the cast cuts it.
  if (size > SIZE_MAX) QN_THROW("No mem for raw data!", 0);
  AllocRawData(static_cast<size_t>(size));
  uint8_t* at = mRawData;
  for (int face = 0; face < faces; ++face) {
    // With 4 levels, face 2 starts at mMips[8].
    mFaces[face] = &mMips[static_cast<size_t>(face) * mLevelCount];
    // The sizes are the same on each face; the copied data pointers are replaced in the next loop.
    if (face > 0)
      for (int level = 0; level < mLevelCount; ++level) mFaces[face][level] = mMips[level];
    for (int level = 0; level < mLevelCount; ++level) {
      MipRecord& record = mFaces[face][level];
      record.data = at;
      at += static_cast<size_t>(record.rowBytes) * record.height;
    }
  }
}

void ID3DXStandardTextureImp::SetupNewEmpty(IDirect3DDeviceImp* device, SetupData& data) {
  Setup(device, data);
  mDesc.Width = data.Width;
  mDesc.Height = data.Height;
  mDesc.Format = data.Format;
  if (device) {
    // The rectangle texture is set up with the device's drawing context current; the caller's
    // context is put back afterwards.
    const OurContext saved = GetCurrentContext();
    UseSavedContext(device->drawingContext());
    if (IsRectTextureAvailable())
      MakeRectTexture(static_cast<int>(data.Width), static_cast<int>(data.Height));
    UseSavedContext(saved);
  }
  SetupFormat(data.Format);
  // 4 bytes a pixel whatever the format, to agree with the surface that shows this memory.
  AllocRawData(4, data.Width, data.Height, false, 1);
  mFaces[0][0].present = 1;
  mDesc.Size = mFaces[0][0].rowBytes * data.Height;
  // Clears the reserve from the rounding too; the texture starts out as transparent black.
  std::memset(mRawData, 0, mRawSize);
}

void ID3DXStandardTextureImp::SetupWithSurface(IDirect3DDeviceImp* device,
                                               IDirect3DSurfaceImp* surface, SetupData& data) {
  Setup(device, data);
  surface->GetDesc(&mDesc);
  SetupFormat(mDesc.Format);
  Windows::D3DLOCKED_RECT store{};
  // Reads the pointer without a lock, so no container is told. It is null if the surface was never
  // locked.
  surface->peekStore(&store);
  freeRawData();
  mMips.fill(MipRecord{});
  mFaces.fill(nullptr);
  mRawData = static_cast<uint8_t*>(store.pBits);
  mRawSize = mDesc.Size;
  // The pixels stay the surface's: freeRawData will not free them, and ScaleDownCreatingMips
  // refuses to replace them.
  mOwnsRaw = 0;
  mLevelCount = 1;
  mFaces[0] = &mMips[0];
  MipRecord& level = mMips[0];
  level.data = mRawData;
  // The surface's pitch, which may be longer than the pixels of a row; the upload allows for that.
  level.rowBytes = static_cast<uint32_t>(store.Pitch);
  level.width = mDesc.Width;
  level.height = mDesc.Height;
  level.present = 1;
  MakeRectTexture(static_cast<int>(mDesc.Width), static_cast<int>(mDesc.Height));
  // From here on, locks and unlocks of the surface are reported to this texture.
  surface->setOwningTexture(this);
}

void ID3DXStandardTextureImp::SetupFromMemory(IDirect3DDeviceImp* device, const uint8_t* data,
                                              size_t size, SetupData& setupData) {
  Setup(device, setupData);
  SetupSystemChecks();
  // Applies to pictures that are not compressed themselves: OpenGL is then asked for a DXT1
  // internal format and compresses while uploading.
  if (setupData.Format == Windows::D3DFMT_DXT1 && gChecks.s3tc) mCompressOnUpload = 1;
  if (!data) QN_THROW("no data", 0);
  if (dds::looksLikeDDS(data, size) || (size >= 21 && std::memcmp(data, dds::kMagic, 4) == 0)) {
    // A DDS file (a wrong header size is a bad file).
    int taken = 0;
    // The compressed reader goes first where the card can take its blocks; if it takes nothing,
    // the plain reader gets the same data.
    if (gChecks.s3tc) taken = ReadTextureFromDDSCompressed(data, size, setupData);
    if (!taken) taken = ReadTextureFromDDS(data, size, setupData);
    if (!taken) QN_THROW("could not parse DDS file", 0);
  } else {
    // The importer is given a file name to go by, since the data alone does not say TGA.
    const char* hint = isTgaHeader(data, size) ? "temp.tga" : nullptr;
    ImageImporter importer;
    if (!importer.open(data, size, hint))
      QN_THROW(("image import: " + importer.error()).c_str(), -1);
    mDesc.Width = static_cast<Windows::UINT>(importer.width());
    mDesc.Height = static_cast<Windows::UINT>(importer.height());
    mDesc.Format = Windows::D3DFMT_A8R8G8B8;
    int bytesPerPixel = 4;
    mInternalFormat = GL_RGBA;
    mPixelFormat = GL_BGRA;
    // Pictures of at most 16 bits are kept as 1-5-5-5 words of 2 bytes, the others as 8-8-8-8
    // words of 4.
    if (importer.depth() <= 16) {
      bytesPerPixel = 2;
      mPixelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;
    } else {
      mPixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
    }
    if (mCompressOnUpload) mInternalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    if (setupData.MipFilter != -2) {
      const auto w2 = static_cast<uint32_t>(CalcPowerTwoSize(importer.width()));
      const auto h2 = static_cast<uint32_t>(CalcPowerTwoSize(importer.height()));
      AllocRawData(bytesPerPixel, w2, h2, false, 1);
      // Without stretching, the picture may leave part of the texture uncovered; that part stays
      // 0.
      std::memset(mRawData, 0, mRawSize);
      if (stretchesToPowerOfTwo(setupData.Filter))
        importer.draw(mFaces[0][0].data, mFaces[0][0].rowBytes, bytesPerPixel, static_cast<int>(w2),
                      static_cast<int>(h2));
      else
        importer.draw(mFaces[0][0].data, mFaces[0][0].rowBytes, bytesPerPixel);
      mFaces[0][0].present = 1;
    }
  }
  const int width = static_cast<int>(setupData.Width);
  const int height = static_cast<int>(setupData.Height);
  // A wanted width or height of 0 keeps the size as loaded.
  if (width > 0 && height > 0 && mFaces[0] &&
      (static_cast<uint32_t>(width) != mFaces[0][0].width ||
       static_cast<uint32_t>(height) != mFaces[0][0].height)) {
    // With a real second level the larger levels are simply dropped; otherwise level 0 is
    // resampled.
    if (mLevelCount > 1 && mFaces[0][0].present && mFaces[0][1].present)
      ScaleDownExistingMips(width, height);
    else
      ScaleDownCreatingMips(width, height);
  }
}

void ID3DXStandardTextureImp::ScaleDownTexture(int width, int height) {
  if (width <= 0 || height <= 0 || !mFaces[0]) return;
  if (static_cast<uint32_t>(width) == mFaces[0][0].width &&
      static_cast<uint32_t>(height) == mFaces[0][0].height)
    return;
  if (mLevelCount > 1 && mFaces[0][0].present && mFaces[0][1].present)
    ScaleDownExistingMips(width, height);
  else
    ScaleDownCreatingMips(width, height);
}

void ID3DXStandardTextureImp::ScaleDownExistingMips(int width, int height) {
  int drop = 0;
  // Drops levels until both sides fit, but keeps the last one even if it is too large. For 64 x 64
  // and levels of 256, 128, 64 and 32, two are dropped and 64 and 32 remain.
  while (drop < mLevelCount - 1 && (mFaces[0][drop].width > static_cast<uint32_t>(width) ||
                                    mFaces[0][drop].height > static_cast<uint32_t>(height)))
    ++drop;
  if (drop == 0) return;
  for (int face = 0; face < faceCount(); ++face) {
    MipRecord* records = mFaces[face];
    // Goes upward so that each record is read before it is overwritten. Only records move: the
    // pixels stay, and mRawData still points at the start of the block, as freeing it requires.
    for (int level = 0; level + drop < mLevelCount; ++level) records[level] = records[level + drop];
    for (int level = mLevelCount - drop; level < mLevelCount; ++level) records[level] = MipRecord{};
  }
  mLevelCount -= drop;
  pointSurfaceAtLevel0();
}

void ID3DXStandardTextureImp::ScaleDownCreatingMips(int width, int height) {
  // The block is replaced as a whole, so it must be owned, uncompressed and start with level 0.
  // That last condition fails once ScaleDownExistingMips has dropped levels.
  if (mTarget == GL_TEXTURE_CUBE_MAP || mCompressed || !mOwnsRaw || !mFaces[0] ||
      mFaces[0][0].data != mRawData || mFaces[0][0].width == 0)
    return;
  // The scaler reads the pixel-store state of the current context.
  if (GetCurrentContext().isNull()) {
    textureLog.warn("no OpenGL context to scale the texture in; kept at %ux%u", mFaces[0][0].width,
                    mFaces[0][0].height);
    return;
  }
  const MipRecord old = mFaces[0][0];
  const auto oldMips = mMips;
  const auto oldFaces = mFaces;
  const int oldLevels = mLevelCount;
  uint8_t* oldRaw = mRawData;
  const size_t oldSize = mRawSize;
  // Detached so that AllocRawData neither asserts on the old block nor frees it; it is still the
  // source of the scaling.
  mRawData = nullptr;
  mOwnsRaw = 0;
  // Taken from the old level: 1024 bytes for 256 pixels give 4.
  const int bytesPerPixel = static_cast<int>(old.rowBytes / old.width);
  // Frees the new block and puts the old pixels and records back, so a failure leaves the texture
  // at its former size.
  auto restore = [&] {
    freeRawData();
    mMips = oldMips;
    mFaces = oldFaces;
    mLevelCount = oldLevels;
    mRawData = oldRaw;
    mRawSize = oldSize;
    mOwnsRaw = 1;
  };
  try {
    AllocRawData(bytesPerPixel, static_cast<uint32_t>(width), static_cast<uint32_t>(height), false,
                 1);
  } catch (...) {
    restore();
    throw;
  }
  // gluScaleImage obeys these settings for source and target; 0 means that rows are as long as the
  // image is wide.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  const GLint result =
      gluScaleImage(mPixelFormat, static_cast<GLint>(old.width), static_cast<GLint>(old.height),
                    mPixelType, old.data, width, height, mPixelType, mFaces[0][0].data);
  const GLenum error = QN_GL_ERRORS("gluScaleImage");
  if (result != 0 || error != 0) {
    restore();
    return;
  }
  mFaces[0][0].present = 1;
  // Freed only now that the scaling has succeeded. The surface still points into the old block
  // until the next call.
  std::free(oldRaw);
  pointSurfaceAtLevel0();
}

// Sends the levels that are present and returns the highest one OpenGL now holds, or -1. With
// isNew false, all present levels are sent again, not only changed ones.
int ID3DXStandardTextureImp::uploadMipsToGL(MipRecord* records, GLenum target, bool isNew) {
  int highest = -1;
  const uint32_t bytesPerPixel = mPixelType == GL_UNSIGNED_SHORT_1_5_5_5_REV ? 2 : 4;
  // Rows are packed: 3 pixels of 2 bytes take 6 bytes, but under the default alignment of 4 OpenGL
  // would step 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int level = 0; level < mLevelCount; ++level) {
    MipRecord& record = records[level];
    if (!record.present) continue;
    if (!isNew || !record.uploaded) {
      const auto w = static_cast<GLsizei>(record.width);
      const auto h = static_cast<GLsizei>(record.height);
      // A level that was never sent cannot be re-sent as a sub-image.
      const bool fresh = isNew || !record.uploaded;
      // Rows longer than the level (a pitch) are skipped over.
      const bool padded = !mCompressed && record.rowBytes != record.width * bytesPerPixel;
      // The row length is counted in pixels: a pitch of 128 bytes for 30 pixels of 4 bytes gives
      // 32.
      if (padded)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(record.rowBytes / bytesPerPixel));
      if (mCompressed) {
        if (fresh)
          glCompressedTexImage2D(target, level, mInternalFormat, w, h, 0,
                                 static_cast<GLsizei>(record.rowBytes), record.data);
        else
          glCompressedTexSubImage2D(target, level, 0, 0, w, h, mInternalFormat,
                                    static_cast<GLsizei>(record.rowBytes), record.data);
      } else if (fresh) {
        glTexImage2D(target, level, static_cast<GLint>(mInternalFormat), w, h, 0, mPixelFormat,
                     mPixelType, record.data);
      } else {
        glTexSubImage2D(target, level, 0, 0, w, h, mPixelFormat, mPixelType, record.data);
      }
      if (padded) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      // A level that caused an error is not marked, so the next sending creates it anew instead of
      // updating a part.
      if (QN_GL_ERRORS("glTexImage2D") == 0) {
        record.uploaded = 1;
        highest = level;
      }
    } else {
      highest = level;
    }
  }
  // Back to OpenGL's default, which other uploads may count on.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return highest;
}

void ID3DXStandardTextureImp::sendFaces(bool isNew, int* highest) {
  if (!mFaces[0]) return;
  // OpenGL numbers the six face targets one after another from positive X.
  if (mTarget == GL_TEXTURE_CUBE_MAP) {
    for (int face = 0; face < kMaxFaces; ++face)
      *highest = uploadMipsToGL(mFaces[face], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, isNew);
  } else {
    *highest = uploadMipsToGL(mFaces[0], mTarget, isNew);
  }
}

void ID3DXStandardTextureImp::Upload(const OurContext&) {
  SetupSystemChecks();
  MakeName();
  glBindTexture(mTarget, mName);
  QN_GL_ERRORS("bind new");
  if (gChecks.storageHint) glTexParameteri(mTarget, kTextureStorageHint, kStorageShared);
  // Pixel-store state belongs to the context, not to the texture, so it is switched off again
  // below. While it is on, OpenGL may keep using the client memory instead of making a copy.
  if (gChecks.clientStorage) glPixelStorei(kUnpackClientStorage, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  QN_GL_ERRORS("prep new");
  // Mipmaps of the picture's own take precedence over generated ones.
  const bool bothLevels =
      mLevelCount > 1 && mFaces[0] && mFaces[0][0].present && mFaces[0][1].present;
  const bool autoMips = !bothLevels && gChecks.autoMipmaps;
  // Must be on before level 0 is sent, as sending it triggers the generation. Rectangle textures
  // have no mipmaps.
  if (autoMips && mTarget != GL_TEXTURE_RECTANGLE_ARB)
    glTexParameteri(mTarget, GL_GENERATE_MIPMAP, 1);
  // Every level is sent anew in this context.
  for (auto& record : mMips) record.uploaded = 0;
  int highest = -1;
  sendFaces(true, &highest);
  // Without this limit OpenGL would expect levels down to 1 x 1, and the texture would be
  // incomplete under a mipmap filter. With only level 0 sent the limit is 0.
  if (!(autoMips && mTarget != GL_TEXTURE_RECTANGLE_ARB) && highest >= 0)
    glTexParameteri(mTarget, GL_TEXTURE_MAX_LEVEL, highest);
  if (gChecks.clientStorage) glPixelStorei(kUnpackClientStorage, 0);
  mModified = 0;
}

void ID3DXStandardTextureImp::PrepareForUse() {
  // Without a name nothing has been uploaded yet, and Upload will send everything anyway.
  if (mName == 0 || !mModified) return;
  glBindTexture(mTarget, mName);
  int highest = -1;
  sendFaces(false, &highest);
  mModified = 0;
}

void ID3DXStandardTextureImp::pointSurfaceAtLevel0() {
  // A rescaled level is smaller than the description, and its pixels move.
  if (!mSurface || !mFaces[0] || mSurface->lockCount() != 0) return;
  const MipRecord& top = mFaces[0][0];
  mSurface->SetFormat(mDesc.Format);
  // Pitch and byte size are set before SetSize, which keeps values that are not 0.
  mSurface->setStore(top.data, static_cast<int32_t>(top.rowBytes));
  // For compressed levels rowBytes holds the size of the whole level, as the compressed upload
  // also uses it.
  mSurface->SetByteSize(mCompressed ? top.rowBytes : top.rowBytes * top.height);
  mSurface->SetSize(top.width, top.height);
}

Windows::HRESULT ID3DXStandardTextureImp::GetSurfaceLevel(Windows::UINT level,
                                                          Windows::IDirect3DSurface8** surface) {
  // Brought up to date first, because the base method hands this size to a new surface.
  if (mFaces[0]) mDesc.Size = mFaces[0][0].rowBytes * mDesc.Height;
  const Windows::HRESULT result = ID3DXTextureImp::GetSurfaceLevel(level, surface);
  // From here a lock gives out the texture's own memory, so the surface never allocates a block
  // for it.
  if (result == 0) pointSurfaceAtLevel0();
  return result;
}

// --- ID3DXUpdatedTextureImp

ID3DXUpdatedTextureImp::ID3DXUpdatedTextureImp() = default;

ID3DXUpdatedTextureImp::~ID3DXUpdatedTextureImp() {
  // The name belongs to the entries' textures.
  mName = 0;
  for (Entry& entry : mSet)
    if (entry.mTex) entry.mTex->Release();
}

void ID3DXUpdatedTextureImp::SetupNewEmpty(IDirect3DDeviceImp* device, SetupData& data) {
  Setup(device, data);
  mDesc.Width = data.Width;
  mDesc.Height = data.Height;
  mDesc.Format = data.Format;
  for (Entry& entry : mSet) {
    entry.mTex = new ID3DXStandardTextureImp;
    entry.mTex->SetupNewEmpty(device, data);
  }
}

Windows::HRESULT ID3DXUpdatedTextureImp::GetSurfaceLevel(Windows::UINT level,
                                                         Windows::IDirect3DSurface8** surface) {
  if (!mLoading->mTex) return kDxFail;
  const Windows::HRESULT result = mLoading->mTex->GetSurfaceLevel(level, surface);
  // The entry made itself the owner; the ring takes over so that it hears of locks and can change
  // entries before the game writes.
  if (result == 0) static_cast<IDirect3DSurfaceImp*>(*surface)->setOwningTexture(this);
  return result;
}

void ID3DXUpdatedTextureImp::flagWillModify(bool discard) {
  // Only the first lock since the last use changes entries; further locks go on writing into the
  // same one.
  if (mWillModify) return;
  mWillModify = 1;
  if (mRotation) ShiftToNext(!discard);
}

void ID3DXUpdatedTextureImp::ShiftToNext(bool copy) {
  if (!mRotation) return;
  // The game now writes into the other entry, while mRendering stays as it is until the next use.
  mLoading = mLoading == &mSet[0] ? &mSet[1] : &mSet[0];
  ID3DXStandardTextureImp* to = mLoading->mTex;
  if (!to) return;
  if (to->mModified) QN_assert_failed("mLoading->mTex->mModified == false", __FILE__, __LINE__);
  ID3DXStandardTextureImp* from = mRendering->mTex;
  // A lock without discard expects the old pixels, and those are in the rendering entry.
  if (copy && from && from != to && from->mFaces[0] && to->mFaces[0]) {
    const auto& a = from->mFaces[0][0];
    const auto& b = to->mFaces[0][0];
    std::memcpy(b.data, a.data,
                std::min<size_t>(static_cast<size_t>(a.rowBytes) * a.height,
                                 static_cast<size_t>(b.rowBytes) * b.height));
  }
  // The surface (made by the first entry) shows the loading entry's pixels.
  for (Entry& entry : mSet) {
    if (!entry.mTex || !entry.mTex->mSurface || !to->mFaces[0]) continue;
    // The game keeps the surface pointer it was given, so the memory behind it changes instead.
    // This runs from LockRect before the count goes up, when setStore still takes effect.
    entry.mTex->mSurface->setStore(to->mFaces[0][0].data,
                                   static_cast<int32_t>(to->mFaces[0][0].rowBytes));
  }
}

// The ring has no OpenGL texture of its own: it sends the rendering entry's changes, then copies
// that entry's name, target and scale, so binding the ring binds the entry.
void ID3DXUpdatedTextureImp::SetupRender() {
  ID3DXStandardTextureImp* tex = mRendering->mTex;
  if (!tex) return;
  tex->PrepareForUse();
  mName = tex->glName();
  mTarget = tex->glTarget();
  mScaleS = tex->scaleS();
  mScaleT = tex->scaleT();
}

void ID3DXUpdatedTextureImp::Upload(const OurContext& context) {
  for (Entry& entry : mSet) {
    // Without rotation only the loading entry is ever written or drawn.
    if (!entry.mTex || (!mRotation && &entry != mLoading)) continue;
    entry.mTex->CheckContext(context, true);
    if (entry.mTex->mModified)
      QN_assert_failed(&entry == &mSet[0] ? "mSet[0].mTex->mModified == false"
                                          : "mSet[1].mTex->mModified == false",
                       __FILE__, __LINE__);
  }
  mWillModify = 0;
  // The entry written last becomes the one drawn; the next lock may change entries again.
  mRendering = mLoading;
  SetupRender();
}

void ID3DXUpdatedTextureImp::PrepareForUse() {
  // Cleared even if nothing was modified, so the next lock moves on to the other entry.
  mWillModify = 0;
  // Changes the drawn entry only when new pixels are waiting; otherwise the last picture stays.
  if (mLoading->mTex && mLoading->mTex->mModified) {
    mRendering = mLoading;
    SetupRender();
  }
}

}  // namespace Quarn
