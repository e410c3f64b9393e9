# Two screenshots of one frame compared pixel by pixel (see frame_shots.sh).
add_executable(frame_diff frame_diff.cpp)
target_link_libraries(frame_diff PRIVATE PkgConfig::PNG)
