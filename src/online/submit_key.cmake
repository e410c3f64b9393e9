# The key that signs score submissions, shared by the game and the local high-score server
# through one file that only its owner can read.
#
# karvelon_submit_key(<key-file> <given-key> <out-var>)
#   With a given key, writes it to the key file. Without one, keeps the key the file already
#   holds, or makes a new random key of 10 letters and digits the first time. Either way the
#   file ends up holding exactly the key (no line feed), with mode 0600, and <out-var> is the
#   key. The key is never printed.
#
# As a script: cmake -DKEY_FILE=<key-file> [-DSUBMIT_KEY=<key>] -P submit_key.cmake

# A key is printable ASCII without blanks, so that it reads back from its file unchanged.
set(KARVELON_KEY_PATTERN "^[!-~]+$")

function(karvelon_random_key out_var)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
    set(key "")
    string(LENGTH "${key}" length)
    while(length LESS 10)
        file(READ /dev/urandom bytes LIMIT 32 HEX)
        string(REGEX MATCHALL ".." bytes "${bytes}")
        foreach(byte IN LISTS bytes)
            math(EXPR value "0x${byte}")
            # 248 = 4 * 62: taking only bytes below it keeps every character equally likely.
            if(value LESS 248 AND length LESS 10)
                math(EXPR index "${value} % 62")
                string(SUBSTRING "${alphabet}" ${index} 1 character)
                string(APPEND key "${character}")
                string(LENGTH "${key}" length)
            endif()
        endforeach()
    endwhile()
    set(${out_var} "${key}" PARENT_SCOPE)
endfunction()

function(karvelon_submit_key key_file given_key out_var)
    if(NOT given_key STREQUAL "")
        if(NOT given_key MATCHES "${KARVELON_KEY_PATTERN}")
            message(FATAL_ERROR "KARVELON_SUBMIT_KEY must be printable ASCII without blanks")
        endif()
        set(key "${given_key}")
    elseif(EXISTS "${key_file}")
        file(READ "${key_file}" key)
        string(REGEX REPLACE "\r?\n$" "" key "${key}")
        if(NOT key MATCHES "${KARVELON_KEY_PATTERN}")
            message(FATAL_ERROR "${key_file} holds no usable submission key (printable ASCII "
                                "without blanks); remove it to have a new one made")
        endif()
    else()
        karvelon_random_key(key)
        message(STATUS "Made a new submission key in ${key_file}")
    endif()

    set(${out_var} "${key}" PARENT_SCOPE)
    if(EXISTS "${key_file}")
        file(READ "${key_file}" stored)
        if(stored STREQUAL key)
            file(CHMOD "${key_file}" PERMISSIONS OWNER_READ OWNER_WRITE)
            return()
        endif()
    endif()

    # The file is made private before the key goes into it, and replaced in one step.
    get_filename_component(key_dir "${key_file}" DIRECTORY)
    file(MAKE_DIRECTORY "${key_dir}")
    set(new_file "${key_file}.new")
    file(REMOVE "${new_file}")
    file(TOUCH "${new_file}")
    file(CHMOD "${new_file}" PERMISSIONS OWNER_READ OWNER_WRITE)
    file(WRITE "${new_file}" "${key}")
    file(RENAME "${new_file}" "${key_file}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT KEY_FILE)
        message(FATAL_ERROR "usage: cmake -DKEY_FILE=<file> [-DSUBMIT_KEY=<key>] -P submit_key.cmake")
    endif()
    karvelon_submit_key("${KEY_FILE}" "${SUBMIT_KEY}" key)
endif()
