/*
 * Turns lists of result names and numbers into typed HRESULT constants in namespace w32. Each list
 * macro takes another macro as its argument and applies it to every row, so a row entered once
 * reaches the constants made here and any other expansion of the same list, such as one that maps
 * codes to names. Short-lived definer macros at the end build the values: generic codes are used
 * whole, aliases copy an existing constant, and the remaining rows add a small number to a family
 * base. The generic list has to be expanded before the aliases, which refer to its constants. The
 * definers are undefined afterwards, while the list macros stay available to every includer.
 */
#pragma once
// Result codes of the DirectDraw, Direct3D and DirectSound subset, kept in one table that both
// the interfaces (which return these constants) and the code that names results read.
//
// Values: the generic COM codes are the public winerror values; DirectDraw and Direct3D codes
// are 0x88760000 + n (facility 0x876) and DirectSound codes 0x88780000 + n (facility 0x878),
// with each n as the public DirectX documentation gives it.
//
// Each list is an X-macro: X(name, value) for the COM codes, X(name, n) for the others.

#include "platform/w32/types.h"

// The seven generic COM failures, under the name a result of them is reported by.
#define WEXO_DX_COM_RESULTS(X)             \
  X(DDERR_UNSUPPORTED, 0x80004001u)        \
  X(DSERR_NOINTERFACE, 0x80004002u)        \
  X(DSERR_GENERIC, 0x80004005u)            \
  X(DSERR_NOAGGREGATION, 0x80040110u)      \
  X(DDERR_NOTINITIALIZED, 0x800401F0u)     \
  X(E_OUTOFMEMORY, 0x8007000Eu)            \
  X(DDERR_INVALIDPARAMS, 0x80070057u)

// Other names of the same seven codes: X(alias, name above).
#define WEXO_DX_COM_ALIASES(X)                  \
  X(E_NOTIMPL, DDERR_UNSUPPORTED)               \
  X(DSERR_UNSUPPORTED, DDERR_UNSUPPORTED)       \
  X(E_NOINTERFACE, DSERR_NOINTERFACE)           \
  X(E_FAIL, DSERR_GENERIC)                      \
  X(DDERR_GENERIC, DSERR_GENERIC)               \
  X(CLASS_E_NOAGGREGATION, DSERR_NOAGGREGATION) \
  X(CO_E_NOTINITIALIZED, DDERR_NOTINITIALIZED)  \
  X(DDERR_OUTOFMEMORY, E_OUTOFMEMORY)           \
  X(DSERR_OUTOFMEMORY, E_OUTOFMEMORY)           \
  X(E_INVALIDARG, DDERR_INVALIDPARAMS)          \
  X(DSERR_INVALIDPARAM, DDERR_INVALIDPARAMS)

// DirectDraw: 0x88760000 + n, n from 5 to 699.
#define WEXO_DX_DDRAW_RESULTS(X)                 \
  X(DDERR_ALREADYINITIALIZED, 5)                 \
  X(DDERR_CANNOTATTACHSURFACE, 10)               \
  X(DDERR_CANNOTDETACHSURFACE, 20)               \
  X(DDERR_CURRENTLYNOTAVAIL, 40)                 \
  X(DDERR_EXCEPTION, 55)                         \
  X(DDERR_HEIGHTALIGN, 90)                       \
  X(DDERR_INCOMPATIBLEPRIMARY, 95)               \
  X(DDERR_INVALIDCAPS, 100)                      \
  X(DDERR_INVALIDCLIPLIST, 110)                  \
  X(DDERR_INVALIDMODE, 120)                      \
  X(DDERR_INVALIDOBJECT, 130)                    \
  X(DDERR_INVALIDPIXELFORMAT, 145)               \
  X(DDERR_INVALIDRECT, 150)                      \
  X(DDERR_LOCKEDSURFACES, 160)                   \
  X(DDERR_NO3D, 170)                             \
  X(DDERR_NOALPHAHW, 180)                        \
  X(DDERR_NOSTEREOHARDWARE, 181)                 \
  X(DDERR_NOSURFACELEFT, 182)                    \
  X(DDERR_NOCLIPLIST, 205)                       \
  X(DDERR_NOCOLORCONVHW, 210)                    \
  X(DDERR_NOCOOPERATIVELEVELSET, 212)            \
  X(DDERR_NOCOLORKEY, 215)                       \
  X(DDERR_NOCOLORKEYHW, 220)                     \
  X(DDERR_NODIRECTDRAWSUPPORT, 222)              \
  X(DDERR_NOEXCLUSIVEMODE, 225)                  \
  X(DDERR_NOFLIPHW, 230)                         \
  X(DDERR_NOGDI, 240)                            \
  X(DDERR_NOMIRRORHW, 250)                       \
  X(DDERR_NOTFOUND, 255)                         \
  X(DDERR_NOOVERLAYHW, 260)                      \
  X(DDERR_OVERLAPPINGRECTS, 270)                 \
  X(DDERR_NORASTEROPHW, 280)                     \
  X(DDERR_NOROTATIONHW, 290)                     \
  X(DDERR_NOSTRETCHHW, 310)                      \
  X(DDERR_NOT4BITCOLOR, 316)                     \
  X(DDERR_NOT4BITCOLORINDEX, 317)                \
  X(DDERR_NOT8BITCOLOR, 320)                     \
  X(DDERR_NOTEXTUREHW, 330)                      \
  X(DDERR_NOVSYNCHW, 335)                        \
  X(DDERR_NOZBUFFERHW, 340)                      \
  X(DDERR_NOZOVERLAYHW, 350)                     \
  X(DDERR_OUTOFCAPS, 360)                        \
  X(DDERR_OUTOFVIDEOMEMORY, 380)                 \
  X(DDERR_OVERLAYCANTCLIP, 382)                  \
  X(DDERR_OVERLAYCOLORKEYONLYONEACTIVE, 384)     \
  X(DDERR_PALETTEBUSY, 387)                      \
  X(DDERR_COLORKEYNOTSET, 400)                   \
  X(DDERR_SURFACEALREADYATTACHED, 410)           \
  X(DDERR_SURFACEALREADYDEPENDENT, 420)          \
  X(DDERR_SURFACEBUSY, 430)                      \
  X(DDERR_CANTLOCKSURFACE, 435)                  \
  X(DDERR_SURFACEISOBSCURED, 440)                \
  X(DDERR_SURFACELOST, 450)                      \
  X(DDERR_SURFACENOTATTACHED, 460)               \
  X(DDERR_TOOBIGHEIGHT, 470)                     \
  X(DDERR_TOOBIGSIZE, 480)                       \
  X(DDERR_TOOBIGWIDTH, 490)                      \
  X(DDERR_UNSUPPORTEDFORMAT, 510)                \
  X(DDERR_UNSUPPORTEDMASK, 520)                  \
  X(DDERR_INVALIDSTREAM, 521)                    \
  X(DDERR_VERTICALBLANKINPROGRESS, 537)          \
  X(DDERR_WASSTILLDRAWING, 540)                  \
  X(DDERR_XALIGN, 560)                           \
  X(DDERR_INVALIDDIRECTDRAWGUID, 561)            \
  X(DDERR_DIRECTDRAWALREADYCREATED, 562)         \
  X(DDERR_NODIRECTDRAWHW, 563)                   \
  X(DDERR_PRIMARYSURFACEALREADYEXISTS, 564)      \
  X(DDERR_NOEMULATION, 565)                      \
  X(DDERR_REGIONTOOSMALL, 566)                   \
  X(DDERR_CLIPPERISUSINGHWND, 567)               \
  X(DDERR_NOCLIPPERATTACHED, 568)                \
  X(DDERR_NOHWND, 569)                           \
  X(DDERR_HWNDSUBCLASSED, 570)                   \
  X(DDERR_HWNDALREADYSET, 571)                   \
  X(DDERR_NOPALETTEATTACHED, 572)                \
  X(DDERR_NOPALETTEHW, 573)                      \
  X(DDERR_BLTFASTCANTCLIP, 574)                  \
  X(DDERR_NOBLTHW, 575)                          \
  X(DDERR_NODDROPSHW, 576)                       \
  X(DDERR_OVERLAYNOTVISIBLE, 577)                \
  X(DDERR_INVALIDPOSITION, 579)                  \
  X(DDERR_NOTAOVERLAYSURFACE, 580)               \
  X(DDERR_EXCLUSIVEMODEALREADYSET, 581)          \
  X(DDERR_NOTFLIPPABLE, 582)                     \
  X(DDERR_CANTDUPLICATE, 583)                    \
  X(DDERR_NOTLOCKED, 584)                        \
  X(DDERR_CANTCREATEDC, 585)                     \
  X(DDERR_NODC, 586)                             \
  X(DDERR_WRONGMODE, 587)                        \
  X(DDERR_IMPLICITLYCREATED, 588)                \
  X(DDERR_NOTPALETTIZED, 589)                    \
  X(DDERR_UNSUPPORTEDMODE, 590)                  \
  X(DDERR_NOMIPMAPHW, 591)                       \
  X(DDERR_INVALIDSURFACETYPE, 592)               \
  X(DDERR_NOOPTIMIZEHW, 600)                     \
  X(DDERR_NOTLOADED, 601)                        \
  X(DDERR_NOFOCUSWINDOW, 602)                    \
  X(DDERR_DCALREADYCREATED, 620)                 \
  X(DDERR_NONONLOCALVIDMEM, 630)                 \
  X(DDERR_CANTPAGELOCK, 640)                     \
  X(DDERR_CANTPAGEUNLOCK, 660)                   \
  X(DDERR_NOTPAGELOCKED, 680)                    \
  X(DDERR_MOREDATA, 690)                         \
  X(DDERR_EXPIRED, 691)                          \
  X(DDERR_VIDEONOTACTIVE, 695)                   \
  X(DDERR_DEVICEDOESNTOWNSURFACE, 699)

// Direct3D: 0x88760000 + n, n from 700 to 2102.
#define WEXO_DX_D3D_RESULTS(X)                   \
  X(D3DERR_BADMAJORVERSION, 700)                 \
  X(D3DERR_BADMINORVERSION, 701)                 \
  X(D3DERR_INVALID_DEVICE, 705)                  \
  X(D3DERR_INITFAILED, 706)                      \
  X(D3DERR_DEVICEAGGREGATED, 707)                \
  X(D3DERR_TEXTURE_NO_SUPPORT, 720)              \
  X(D3DERR_TEXTURE_CREATE_FAILED, 721)           \
  X(D3DERR_TEXTURE_DESTROY_FAILED, 722)          \
  X(D3DERR_TEXTURE_LOCK_FAILED, 723)             \
  X(D3DERR_TEXTURE_UNLOCK_FAILED, 724)           \
  X(D3DERR_TEXTURE_LOAD_FAILED, 725)             \
  X(D3DERR_TEXTURE_SWAP_FAILED, 726)             \
  X(D3DERR_TEXTURE_LOCKED, 727)                  \
  X(D3DERR_TEXTURE_NOT_LOCKED, 728)              \
  X(D3DERR_TEXTURE_GETSURF_FAILED, 729)          \
  X(D3DERR_MATRIX_CREATE_FAILED, 730)            \
  X(D3DERR_MATRIX_DESTROY_FAILED, 731)           \
  X(D3DERR_MATRIX_SETDATA_FAILED, 732)           \
  X(D3DERR_MATRIX_GETDATA_FAILED, 733)           \
  X(D3DERR_SETVIEWPORTDATA_FAILED, 734)          \
  X(D3DERR_INVALIDCURRENTVIEWPORT, 735)          \
  X(D3DERR_INVALIDPRIMITIVETYPE, 736)            \
  X(D3DERR_INVALIDVERTEXTYPE, 737)               \
  X(D3DERR_TEXTURE_BADSIZE, 738)                 \
  X(D3DERR_INVALIDRAMPTEXTURE, 739)              \
  X(D3DERR_MATERIAL_CREATE_FAILED, 740)          \
  X(D3DERR_MATERIAL_DESTROY_FAILED, 741)         \
  X(D3DERR_MATERIAL_SETDATA_FAILED, 742)         \
  X(D3DERR_MATERIAL_GETDATA_FAILED, 743)         \
  X(D3DERR_INVALIDPALETTE, 744)                  \
  X(D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY, 745)        \
  X(D3DERR_ZBUFF_NEEDS_VIDEOMEMORY, 746)         \
  X(D3DERR_SURFACENOTINVIDMEM, 747)              \
  X(D3DERR_LIGHT_SET_FAILED, 750)                \
  X(D3DERR_LIGHTHASVIEWPORT, 751)                \
  X(D3DERR_LIGHTNOTINTHISVIEWPORT, 752)          \
  X(D3DERR_SCENE_IN_SCENE, 760)                  \
  X(D3DERR_SCENE_NOT_IN_SCENE, 761)              \
  X(D3DERR_SCENE_BEGIN_FAILED, 762)              \
  X(D3DERR_SCENE_END_FAILED, 763)                \
  X(D3DERR_INBEGIN, 770)                         \
  X(D3DERR_NOTINBEGIN, 771)                      \
  X(D3DERR_NOVIEWPORTS, 772)                     \
  X(D3DERR_VIEWPORTDATANOTSET, 773)              \
  X(D3DERR_VIEWPORTHASNODEVICE, 774)             \
  X(D3DERR_NOCURRENTVIEWPORT, 775)               \
  X(D3DERR_INVALIDVERTEXFORMAT, 2048)            \
  X(D3DERR_COLORKEYATTACHED, 2050)               \
  X(D3DERR_VERTEXBUFFEROPTIMIZED, 2060)          \
  X(D3DERR_VBUF_CREATE_FAILED, 2061)             \
  X(D3DERR_VERTEXBUFFERLOCKED, 2062)             \
  X(D3DERR_VERTEXBUFFERUNLOCKFAILED, 2063)       \
  X(D3DERR_ZBUFFER_NOTPRESENT, 2070)             \
  X(D3DERR_STENCILBUFFER_NOTPRESENT, 2071)       \
  X(D3DERR_WRONGTEXTUREFORMAT, 2072)             \
  X(D3DERR_UNSUPPORTEDCOLOROPERATION, 2073)      \
  X(D3DERR_UNSUPPORTEDCOLORARG, 2074)            \
  X(D3DERR_UNSUPPORTEDALPHAOPERATION, 2075)      \
  X(D3DERR_UNSUPPORTEDALPHAARG, 2076)            \
  X(D3DERR_TOOMANYOPERATIONS, 2077)              \
  X(D3DERR_CONFLICTINGTEXTUREFILTER, 2078)       \
  X(D3DERR_UNSUPPORTEDFACTORVALUE, 2079)         \
  X(D3DERR_CONFLICTINGRENDERSTATE, 2081)         \
  X(D3DERR_UNSUPPORTEDTEXTUREFILTER, 2082)       \
  X(D3DERR_TOOMANYPRIMITIVES, 2083)              \
  X(D3DERR_INVALIDMATRIX, 2084)                  \
  X(D3DERR_CONFLICTINGTEXTUREPALETTE, 2086)      \
  X(D3DERR_INVALIDSTATEBLOCK, 2100)              \
  X(D3DERR_INBEGINSTATEBLOCK, 2101)              \
  X(D3DERR_NOTINBEGINSTATEBLOCK, 2102)

// DirectSound: 0x88780000 + n, n from 10 to 170.
#define WEXO_DX_DSOUND_RESULTS(X)  \
  X(DSERR_ALLOCATED, 10)           \
  X(DSERR_CONTROLUNAVAIL, 30)      \
  X(DSERR_INVALIDCALL, 50)         \
  X(DSERR_PRIOLEVELNEEDED, 70)     \
  X(DSERR_BADFORMAT, 100)          \
  X(DSERR_NODRIVER, 120)           \
  X(DSERR_ALREADYINITIALIZED, 130) \
  X(DSERR_BUFFERLOST, 150)         \
  X(DSERR_OTHERAPPHASPRIO, 160)    \
  X(DSERR_UNINITIALIZED, 170)

namespace w32 {

// Shared by the DirectDraw and Direct3D lists, so the two must not use the same n: DirectDraw ends
// at 699 and Direct3D starts at 700. The low 16 bits are zero, which leaves room for n below 65536
// without a carry into the upper half that marks the family. The top bit is set, so each sum is a
// failure code by the COM convention.
constexpr DWORD DDRAW_RESULT_BASE = 0x88760000u;
// A separate base keeps DirectSound numbers apart from equal DirectDraw ones. For example, n = 100
// is DSERR_BADFORMAT here, giving 0x88780064, but DDERR_INVALIDCAPS above the other base, giving
// 0x88760064. A bare n therefore doesn't identify a result; the upper half is needed too.
constexpr DWORD DSOUND_RESULT_BASE = 0x88780000u;

// The success values are written out by hand and appear in none of the lists, so code that expands
// the lists to name a result gets no entry for 0 and has to handle success itself.
constexpr HRESULT DD_OK = 0;
// Equal to DD_OK and DS_OK, so a result of 0 can't tell which interface returned it, and a switch
// may have a case for just one of the three names.
constexpr HRESULT D3D_OK = 0;
// Sound calls that succeed compare equal to this; the DSERR_ constants all have the top bit set
// and so can't be mistaken for it.
constexpr HRESULT DS_OK = 0;

// The value is already a complete 32-bit code, so no base is added. Passing this list to a definer
// that adds one would wrap: 0x80004005 + 0x88760000 leaves 0x08764005, whose clear top bit reads
// as success. The cast makes the conversion from the unsigned literal explicit, because these
// values lie above the positive range of a signed 32-bit HRESULT, where they become negative
// numbers with the same bits.
#define WEXO_DX_DEFINE_COM(name, value) constexpr HRESULT name = static_cast<HRESULT>(value);
// Copies the constant instead of repeating the number, so an alias can't drift from its code:
// E_INVALIDARG takes DDERR_INVALIDPARAMS and is therefore 0x80070057. The second argument must
// already be declared when the row is expanded. Since both names have one value, they can't both
// be case labels in a switch, and a lookup by value can't tell which of them the code returned.
#define WEXO_DX_DEFINE_ALIAS(alias, name) constexpr HRESULT alias = name;
// Serves the Direct3D rows as well as the DirectDraw ones, as both count from the same base.
// DDERR_SURFACELOST has n = 450, which is 0x1C2, and becomes 0x887601C2; D3DERR_INVALID_DEVICE has
// n = 705, which is 0x2C1, and becomes 0x887602C1. The addition is done in unsigned DWORD
// arithmetic and converted only afterwards, so it can't overflow a signed type. The parentheses
// keep n whole if a row ever holds an expression.
#define WEXO_DX_DEFINE_DDRAW(name, n) \
  constexpr HRESULT name = static_cast<HRESULT>(DDRAW_RESULT_BASE + (n));
// Same construction over the DirectSound base: DSERR_BUFFERLOST has n = 150, which is 0x96, and
// becomes 0x88780096. Rows hold n in decimal, so a hexadecimal code seen in a log has to have its
// low half converted before it can be found in the list.
#define WEXO_DX_DEFINE_DSOUND(name, n) \
  constexpr HRESULT name = static_cast<HRESULT>(DSOUND_RESULT_BASE + (n));

// Each definer ends its declaration with a semicolon, which is why these expansions have none.
// Being constexpr at namespace scope, the constants have internal linkage, so the header can be
// included in many source files without clashing definitions. A name entered twice, in one list or
// across two, stops the build here as a redefinition. A number entered twice under different names
// does not; it would compile and leave two names for one code. A new list needs its own expansion
// in this group, placed before the definers are undefined.
WEXO_DX_COM_RESULTS(WEXO_DX_DEFINE_COM)
WEXO_DX_COM_ALIASES(WEXO_DX_DEFINE_ALIAS)
WEXO_DX_DDRAW_RESULTS(WEXO_DX_DEFINE_DDRAW)
WEXO_DX_D3D_RESULTS(WEXO_DX_DEFINE_DDRAW)
WEXO_DX_DSOUND_RESULTS(WEXO_DX_DEFINE_DSOUND)

#undef WEXO_DX_DEFINE_COM
#undef WEXO_DX_DEFINE_ALIAS
#undef WEXO_DX_DEFINE_DDRAW
#undef WEXO_DX_DEFINE_DSOUND

}  // namespace w32
