cmake_minimum_required(VERSION 3.25)
# Checks the built EXE itself, not the sources: a GUI-subsystem program whose embedded manifest
# holds the settings the program needs.

file(READ "${EXE}" header LIMIT 1024 HEX)
string(SUBSTRING "${header}" 120 8 pe_offset_hex)  # e_lfanew at 0x3c, little-endian
set(pe_offset 0)
foreach(i 6 4 2 0)
  string(SUBSTRING "${pe_offset_hex}" ${i} 2 byte)
  math(EXPR pe_offset "${pe_offset} * 256 + 0x${byte}")
endforeach()
math(EXPR subsystem_at "(${pe_offset} + 24 + 68) * 2")  # optional header, field Subsystem
string(SUBSTRING "${header}" ${subsystem_at} 4 subsystem)
if(NOT subsystem STREQUAL "0200")
  message(FATAL_ERROR "subsystem ${subsystem} is not Windows GUI (0200)")
endif()

file(STRINGS "${EXE}" manifest REGEX "dpiAware|dpiAwareness|Common-Controls|requestedExecutionLevel|supportedOS")
string(JOIN "\n" manifest ${manifest})
foreach(setting
    "<dpiAware[^>]*>true/pm</dpiAware>"
    "<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>"
    "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
    "language=\"\\*\" processorArchitecture=\"\\*\""
    "level=\"asInvoker\" uiAccess=\"false\""
    "e2011457-1546-43c5-a5fe-008deee3d3f0"   # Vista
    "35138b9a-5d96-4fbd-8e2d-a2440225f93a"   # 7
    "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38"   # 8
    "1f676c76-80e1-4239-95bb-83d0f6d0da78"   # 8.1
    "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a")  # 10
  if(NOT manifest MATCHES "${setting}")
    message(FATAL_ERROR "the embedded manifest lacks ${setting}:\n${manifest}")
  endif()
endforeach()
message(STATUS "GUI subsystem; manifest settings present")
