// Class identifiers of the multimedia kit Zwmedu.dll, the in-process COM
// server that plays and records the annotation library's audio and video.
// A host registers the server (regsvr32 Zwmedu.dll), or registers its class
// objects for its own process: it loads Zwmedu.dll, asks its
// DllGetClassObject for the class factory of each class below (IID_IClassFactory)
// and passes the factory to CoRegisterClassObject (CLSCTX_INPROC_SERVER,
// REGCLS_MULTIPLEUSE) on the thread that makes the annotations, before it
// creates video objects. Without the kit, creating a video object gives
// ANN_ERR_NO_MULTIMEDIA (-258).
#pragma once
#include <windows.h>

// GCC warns of an unused static constant in C; the arrays are meant to be
// left unused by most hosts.
#if defined(__GNUC__)
#define ZWMEDIA_MAYBE_UNUSED __attribute__((unused))
#else
#define ZWMEDIA_MAYBE_UNUSED
#endif

// Kit versions, newest first. The kit serves every version's classes and the
// annotation library tries them newest first, so a host registers element 0
// of each array.
#define ZWMEDIA_VERSIONS 5
// The player (playback of audio and video annotations).
static const CLSID ZWMEDIA_CLSID_PLAYER[ZWMEDIA_VERSIONS] ZWMEDIA_MAYBE_UNUSED = {
    {0x86bc1c56, 0x8095, 0x4756, {0xb5, 0x21, 0xe0, 0x9f, 0x31, 0x1a, 0x49, 0x42}},
    {0xbb8f38a2, 0x9741, 0x4b3a, {0x94, 0xd0, 0xa5, 0x25, 0x83, 0x88, 0x87, 0x1d}},
    {0x93dd4fa2, 0x8e6b, 0x4c1f, {0xae, 0x65, 0xa2, 0x8d, 0xb5, 0xc3, 0x44, 0x7a}},
    {0x285e200f, 0xb7bb, 0x4bde, {0xac, 0xfa, 0x11, 0x82, 0x80, 0x53, 0x07, 0xa3}},
    {0x74d2e92b, 0x1ba1, 0x449a, {0xbe, 0x7e, 0x22, 0xe8, 0x6b, 0x4b, 0xf8, 0x04}}};
// The capture control (recording of video annotations).
static const CLSID ZWMEDIA_CLSID_CAPTURE[ZWMEDIA_VERSIONS] ZWMEDIA_MAYBE_UNUSED = {
    {0x9a66456a, 0xa339, 0x42ff, {0xaa, 0xa2, 0xa2, 0xbe, 0xe8, 0xda, 0xb6, 0xa0}},
    {0xc76851d2, 0x247e, 0x407c, {0xb0, 0xfb, 0x78, 0x59, 0x25, 0x8f, 0x7c, 0x77}},
    {0x82094588, 0x9505, 0x410f, {0xb2, 0x9a, 0xc6, 0x23, 0xc0, 0x0d, 0x5d, 0x4a}},
    {0xc7574a49, 0xfc59, 0x4034, {0x80, 0xdc, 0x8d, 0xca, 0x2d, 0xa8, 0xc4, 0x3c}},
    {0xacca2a7f, 0xf40f, 0x47af, {0xa5, 0xbb, 0xce, 0x9b, 0x3c, 0xf0, 0x5e, 0x42}}};
